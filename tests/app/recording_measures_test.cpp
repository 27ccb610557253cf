// SPDX-License-Identifier: GPL-3.0-or-later
// Measuring in the recording window: what each channel of the panes in view
// does between the two cursors, against a record of known RMS and peak; the
// samples written to their channel's resolution; the samples and the
// windows at any step exported; the time axis in seconds where milliseconds
// get long.

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <cmath>
#include <cstddef>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "app/recording/figure_actions.h"
#include "app/recording/record_texts.h"
#include "app/recording/record_view.h"
#include "app/recording/recording_window.h"
#include "app/recording/samples_panel.h"
#include "app/recording/time_axis.h"
#include "app/recording/time_view.h"
#include "calculator_with_records.h"
#include "formats/window_table.h"
#include "record_writer.h"

namespace {

using trivane::app::RecordingWindow;
using trivane::comtrade::DataFormat;
namespace rt = trivane::recording::testing;

// 60 samples a cycle at 50 Hz: every phase's crest, 6° apart, is a sample.
constexpr double kRate = 3000.0;
constexpr double kOffset = 30.0;  // on IC, in A

class RecordingMeasures : public trivane::test::CalculatorWithRecords {
protected:
    // The feeder currents (IA 100∠0, IB 100∠−120, IC 50∠120 A RMS), IC
    // offset by kOffset, and a neutral IN of 10 A RMS.
    RecordingWindow& openFeeder() {
        std::vector<rt::SineChannel> channels = rt::unbalancedCurrents();
        channels.push_back({{"IN", "N", "A"}, {10.0, 0.0}});
        const std::size_t count = static_cast<std::size_t>(kRate * 0.3);
        rt::WriterRecord record =
            rt::sineRecord(channels, 50.0, rt::evenTimes(kRate, count), DataFormat::Float32);
        for (std::vector<double>& sample : record.values) {
            sample[2] += kOffset;
        }
        rt::WriterOptions options;
        options.format = DataFormat::Float32;
        options.rates = {{kRate, count}};
        RecordingWindow* window =
            openRecording(rt::writeRecord(dir.path(), "feeder", record, options));
        EXPECT_NE(window, nullptr);
        return *window;
    }

    // The measures as the panel shows them, by channel.
    static std::map<QString, QStringList> measures(const RecordingWindow& window) {
        std::map<QString, QStringList> rows;
        for (const QString& line :
             window.panel<trivane::app::SamplesPanel>().measuresText().split(QLatin1Char('\n'))) {
            const QStringList cells = line.split(QLatin1Char('\t'));
            rows[cells.front()] = cells.mid(1);
        }
        return rows;
    }
};

struct Expected {
    const char* channel;
    double rms;
    double peak;
    double mean;
    double minimum;
    double maximum;
};

TEST_F(RecordingMeasures, BetweenTheCursorsEachChannelInViewGivesItsRmsPeakMeanAndExtremes) {
    RecordingWindow& window = openFeeder();
    // Two whole cycles: from sample 600 up to 720.
    window.record().moveCursorTo(600);
    window.record().toggleReferenceCursor();
    window.record().moveCursorTo(720);

    const double r2 = std::sqrt(2.0);
    const Expected expected[] = {
        {"IA", 100.0, 100.0 * r2, 0.0, -100.0 * r2, 100.0 * r2},
        {"IB", 100.0, 100.0 * r2, 0.0, -100.0 * r2, 100.0 * r2},
        {"IC", std::sqrt(50.0 * 50.0 + kOffset * kOffset), 50.0 * r2 + kOffset, kOffset,
         kOffset - 50.0 * r2, kOffset + 50.0 * r2}};
    std::map<QString, QStringList> rows = measures(window);
    EXPECT_EQ(rows[QStringLiteral("Channel")],
              (QStringList{"Unit", "RMS", "Peak", "Mean", "Minimum", "Maximum"}));
    for (const Expected& e : expected) {
        const QStringList cells = rows[QString::fromLatin1(e.channel)];
        ASSERT_EQ(cells.size(), 6) << e.channel;
        EXPECT_EQ(cells[0], QStringLiteral("A"));
        const double got[] = {cells[1].toDouble(), cells[2].toDouble(), cells[3].toDouble(),
                              cells[4].toDouble(), cells[5].toDouble()};
        const double want[] = {e.rms, e.peak, e.mean, e.minimum, e.maximum};
        for (int k = 0; k < 5; ++k) {
            EXPECT_NEAR(got[k], want[k], 2e-3 * std::max(1.0, std::abs(want[k])))
                << e.channel << " column " << k;
        }
    }
    EXPECT_EQ(rows.count(QStringLiteral("IN")), 0U) << "IN has no pane";

    // What is measured follows what is in view: a neutral shown on its own,
    // the group's pane hidden.
    window.record().showChannel(3, true);
    window.record().showPane(
        trivane::app::RecordView::groupPane(window.record().session().groups()[0]), false);
    rows = measures(window);
    EXPECT_EQ(rows.count(QStringLiteral("IA")), 0U);
    ASSERT_EQ(rows[QStringLiteral("IN")].size(), 6);
    EXPECT_NEAR(rows[QStringLiteral("IN")][1].toDouble(), 10.0, 2e-3);

    // Copy carries them, under what they span.
    window.panel<trivane::app::FigureActions>().copyFigures();
    const QString copied = QGuiApplication::clipboard()->mimeData()->text();
    EXPECT_TRUE(copied.contains(QStringLiteral(
        "Between the cursors: 120 samples from 200.000 ms up to 240.000 ms\nChannel\tUnit\tRMS")))
        << copied.toStdString();
    EXPECT_TRUE(copied.contains(window.panel<trivane::app::SamplesPanel>().measuresText()));

    // Without the reference cursor, nothing is measured.
    window.record().moveCursorTo(600);
    window.record().toggleReferenceCursor();
    EXPECT_TRUE(window.panel<trivane::app::SamplesPanel>().measuresText().isEmpty());
}

TEST_F(RecordingMeasures, ExportWritesTheSamplesBetweenTheCursorsOfTheChannelsInView) {
    RecordingWindow& window = openFeeder();
    desktop.savePath = QString::fromStdString(dir.path() + "/samples.csv");
    desktop.saveFilter = QStringLiteral("Samples between the cursors (*.csv)");
    window.panel<trivane::app::FigureActions>().exportTable();
    ASSERT_EQ(desktop.messageBoxes.size(), 1U) << "no reference cursor: said so, nothing written";
    EXPECT_FALSE(QFile::exists(desktop.savePath));

    window.record().moveCursorTo(603);
    window.record().toggleReferenceCursor();
    window.record().moveCursorTo(600);
    window.panel<trivane::app::FigureActions>().exportTable();
    ASSERT_EQ(desktop.messageBoxes.size(), 1U);
    QFile csv(desktop.savePath);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 1 + 4 + 1) << "samples 601 to 604, both cursors' included";
    EXPECT_EQ(lines[0], QStringLiteral("sample,from_first_sample_ms,IA (A),IB (A),IC (A)"));
    const auto& samples = window.record().session().samples();
    for (qsizetype row = 1; row <= 4; ++row) {
        const QStringList cells = lines[row].split(QLatin1Char(','));
        const std::size_t index = 600 + static_cast<std::size_t>(row - 1);
        EXPECT_EQ(cells[0], QString::number(index + 1));
        EXPECT_NEAR(cells[1].toDouble(), samples.seconds[index] * 1000.0, 1e-3);
        for (std::size_t c = 0; c < 3; ++c) {
            EXPECT_NEAR(cells[static_cast<qsizetype>(c) + 2].toDouble(), samples.analog[c][index],
                        1e-3 * std::max(1.0, std::abs(samples.analog[c][index])));
        }
    }
    EXPECT_TRUE(lines.back().isEmpty());
}

struct StepCase {
    const char* name;
    const char* filter;
    trivane::recording::WindowStep step;
};

void PrintTo(const StepCase& c, std::ostream* out) {
    *out << c.name;
}

class ExportSteps : public RecordingMeasures, public ::testing::WithParamInterface<StepCase> {};

TEST_P(ExportSteps, WriteTheWindowsAsTheLibraryWritesThemAtThatStep) {
    const StepCase& c = GetParam();
    RecordingWindow& window = openFeeder();
    desktop.savePath = QString::fromStdString(dir.path() + "/windows.csv");
    desktop.saveFilter = QString::fromLatin1(c.filter);
    window.panel<trivane::app::FigureActions>().exportTable();
    ASSERT_TRUE(desktop.messageBoxes.empty());

    const auto source = trivane::comtrade::openRecord(dir.path() + "/feeder.cfg");
    trivane::recording::EstimateSettings settings;
    settings.step = c.step;
    const trivane::recording::EstimateRun analysis(source, settings);
    const trivane::recording::WindowRows rows(trivane::RowFormat::Csv, analysis, 2);
    std::string expected;
    rows.appendHeader(expected);
    analysis.run([&](const trivane::recording::GroupWindow& w) { rows.appendRow(expected, w); });
    QFile written(desktop.savePath);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().toStdString(), expected);
}

using Kind = trivane::recording::WindowStep::Kind;

INSTANTIATE_TEST_SUITE_P(
    Steps, ExportSteps,
    ::testing::Values(
        StepCase{"a_cycle", "Windows a cycle apart (*.csv)", {Kind::Cycle, 1}},
        StepCase{"half_a_cycle", "Windows half a cycle apart (*.csv)", {Kind::HalfCycle, 1}},
        StepCase{"every_sample", "Windows at every sample (*.csv)", {Kind::Samples, 1}}),
    [](const auto& row) { return std::string(row.param.name); });

struct ValueCase {
    const char* name;
    double value;
    double resolution;
    const char* shown;
};

void PrintTo(const ValueCase& c, std::ostream* out) {
    *out << c.name;
}

class SampleValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(SampleValues, AreWrittenToTheirChannelsResolution) {
    const ValueCase& c = GetParam();
    EXPECT_EQ(trivane::app::plainValueText(c.value, c.resolution), QString::fromLatin1(c.shown));
}

INSTANTIATE_TEST_SUITE_P(
    Values, SampleValues,
    ::testing::Values(ValueCase{"a_tenth_in_binary", -325.00000000000006, 0.1, "-325.0"},
                      ValueCase{"steps_a_thousandth_apart", -324.99990234375, 0.001, "-325.000"},
                      ValueCase{"steps_of_a_power_of_two", 12.5, 0.0390625, "12.50"},
                      ValueCase{"whole_steps", 12.0, 1.0, "12"},
                      ValueCase{"no_minus_on_zero", -0.0004, 0.01, "0.00"},
                      ValueCase{"floating_point_data", -324.99990234375, 0.0, "-325"},
                      ValueCase{"missing", std::nan(""), 0.1, "missing"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(RecordingMeasures, TheSamplesPanelWritesEachValueToItsChannelsStep) {
    // One step of a is 0.1 A; the reader's a·x lands a hair off -325.
    rt::WriterRecord record = rt::sineRecord(rt::unbalancedCurrents(), 50.0,
                                             rt::evenTimes(1000.0, 300), DataFormat::Binary32);
    for (rt::WriterChannel& channel : record.analog) {
        channel.a = 0.1;
    }
    record.values[150][0] = -325.0;
    rt::WriterOptions options;
    options.format = DataFormat::Binary32;
    options.rates = {{1000.0, 300}};
    RecordingWindow* window = openRecording(rt::writeRecord(dir.path(), "steps", record, options));
    ASSERT_NE(window, nullptr);
    window->record().moveCursorTo(150);
    const QStringList rows =
        window->panel<trivane::app::SamplesPanel>().valuesText().split(QLatin1Char('\n'));
    EXPECT_EQ(rows.value(1), QStringLiteral("IA\tA\t-325.0"));
}

struct AxisCase {
    const char* name;
    double first;
    double last;
    const char* unit;
};

void PrintTo(const AxisCase& c, std::ostream* out) {
    *out << c.name;
}

class TimeAxisUnits : public ::testing::TestWithParam<AxisCase> {};

TEST_P(TimeAxisUnits, CountInSecondsWhereMillisecondsRunToFiveFigures) {
    const AxisCase& c = GetParam();
    trivane::app::TimeView view(c.first, c.last, nullptr);
    trivane::app::TimeAxis axis(view, nullptr);
    axis.resize(800, axis.sizeHint().height());
    EXPECT_EQ(axis.unitText(), QString::fromLatin1(c.unit));
    const QStringList ticks = axis.tickTexts();
    ASSERT_GE(ticks.size(), 2);
    for (const QString& tick : ticks) {
        // The last tick's label is the longest: no 600000.
        EXPECT_LE(tick.size(), 5) << tick.toStdString();
    }
    if (QString::fromLatin1(c.unit) == QStringLiteral("s")) {
        EXPECT_NEAR(ticks.back().toDouble(), c.last, (c.last - c.first) / 5);
    }
}

INSTANTIATE_TEST_SUITE_P(Records, TimeAxisUnits,
                         ::testing::Values(AxisCase{"a_fault_record", 0.0, 0.4, "ms"},
                                           AxisCase{"nine_seconds", 0.0, 9.0, "ms"},
                                           AxisCase{"ten_minutes", 0.0, 600.0, "s"},
                                           AxisCase{"a_disturbance_record", 0.0, 60.0, "s"}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
