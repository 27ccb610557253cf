// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/calculator/GUI.h"
#include "app/calculator_commands.h"
#include "app/recording/figure_actions.h"
#include "app/recording/figures_panel.h"
#include "app/recording/group_dialog.h"
#include "app/recording/ratio_dialog.h"
#include "app/recording/record_view.h"
#include "app/recording/recording_commands.h"
#include "app/recording/recording_window.h"
#include "app/recording/trace_plot.h"
#include "calculator_with_records.h"
#include "engine/sequence_components.h"
#include "platform/result_format.h"
#include "record_writer.h"

// What the engineer sets for a record in its window: the phase rotation, the
// channels that form a group, transformer ratios the record lacks, single
// channels as traces; and records that give no phasors opening as traces.

namespace {

using trivane::PhaseRotation;
using trivane::Phasor;
using trivane::app::FormedGroup;
using trivane::app::RecordingWindow;
using trivane::app::TracePlot;
using trivane::comtrade::DataFormat;
using trivane::comtrade::Scaling;
using trivane::comtrade::ValueBasis;
using trivane::platform::formatTwoDecimals;
using trivane::recording::Quantity;
namespace rt = trivane::recording::testing;

constexpr double kFrequency = 50.0;

// One sine channel per name: `phasors[p]` on channel `names[p]`.
struct Channels {
    std::vector<std::string> names;
    std::vector<Phasor> phasors;
    std::string unit = "A";
};

struct Shape {
    std::vector<Channels> sets;
    double rate = 1000.0;
    int revision = 2013;
};

class RecordSettingsTest : public trivane::test::CalculatorWithRecords {
protected:
    std::string write(const std::string& stem, const Shape& shape) {
        std::vector<rt::SineChannel> channels;
        for (const Channels& set : shape.sets) {
            for (std::size_t k = 0; k < set.names.size(); ++k) {
                channels.push_back({{set.names[k], "", set.unit}, set.phasors[k]});
            }
        }
        const auto count = static_cast<std::size_t>(shape.rate * 0.3);
        rt::WriterRecord record = rt::sineRecord(
            channels, kFrequency, rt::evenTimes(shape.rate, count), DataFormat::Float32);
        rt::WriterOptions options;
        options.revision = shape.revision;
        options.format = DataFormat::Float32;
        options.frequency = kFrequency;
        options.rates = {{shape.rate, count}};
        return rt::writeRecord(dir.path(), stem, record, options);
    }

    // The figures' row `name`, cells tab-separated.
    static QString figure(const RecordingWindow& window, const QString& name) {
        for (const QString& line :
             window.panel<trivane::app::FiguresPanel>().figuresText().split(QLatin1Char('\n'))) {
            if (line.startsWith(name + QLatin1Char('\t'))) {
                return line;
            }
        }
        return {};
    }

    static QString percent(double ratio) {
        return formatTwoDecimals(trivane::toPercent(ratio)) + QStringLiteral(" %");
    }
};

const QString kIec = QStringLiteral("IEC factor |I2|/|I1|");
// A voltage's components are named as its own.
const QString kVoltageIec = QStringLiteral("IEC factor |V2|/|V1|");

// Phasors in A-B-C order and the same mirrored, as an A-C-B system runs.
std::vector<Phasor> mirrored(std::vector<Phasor> phasors) {
    for (Phasor& p : phasors) {
        p.angleDegrees = -p.angleDegrees;
    }
    return phasors;
}

const std::vector<Phasor> kVoltages{{63.5, 0.0}, {63.5, -120.0}, {50.0, 120.0}};
const std::vector<Phasor> kCurrents{{100.0, -30.0}, {100.0, -150.0}, {50.0, 90.0}};

TEST_F(RecordSettingsTest, ACBRotationGivesEveryGroupTheFactorOfItsOwnSequence) {
    const Shape shape{{{{"VA", "VB", "VC"}, mirrored(kVoltages), "V"},
                       {{"IA", "IB", "IC"}, mirrored(kCurrents)}}};
    RecordingWindow* window = openRecording(write("acb", shape));
    ASSERT_NE(window, nullptr);
    window->record().moveCursorTo(window->record().session().sampleNearest(0.2));
    ASSERT_EQ(window->record().session().groups().size(), 2U);
    // Mirrored, the A-C-B factor is the A-B-C factor of the set mirrored from.
    const std::array<std::optional<double>, 2> expected{
        trivane::decompose(kVoltages[0], kVoltages[1], kVoltages[2]).voltageUnbalance,
        trivane::decompose(kCurrents[0], kCurrents[1], kCurrents[2]).voltageUnbalance};
    const QString factorRow[2] = {kVoltageIec, kIec};
    for (int g = 0; g < 2; ++g) {
        window->record().chooseGroup(g);
        const QString factor = figure(*window, factorRow[g]).section(QLatin1Char('\t'), 2);
        ASSERT_FALSE(factor.isEmpty()) << "group " << g;
        EXPECT_NE(factor, percent(*expected[g])) << "read as A-B-C, group " << g;
    }

    window->record().chooseRotation(PhaseRotation::ACB);
    auto* combo = window->findChild<QComboBox*>(QStringLiteral("rotationChoice"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText(), QStringLiteral("A-C-B"));
    for (int g = 0; g < 2; ++g) {
        window->record().chooseGroup(g);
        EXPECT_EQ(figure(*window, factorRow[g]).section(QLatin1Char('\t'), 2),
                  percent(*expected[g]))
            << "group " << g;
    }
    EXPECT_TRUE(desktop.messageBoxes.empty());

    // The station's rotation is remembered: its next record opens in it.
    RecordingWindow* again = openRecording(write("acb2", shape));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->record().session().rotation(), PhaseRotation::ACB);
    EXPECT_EQ(again->findChild<QComboBox*>(QStringLiteral("rotationChoice"))->currentText(),
              QStringLiteral("A-C-B"));
}

TEST_F(RecordSettingsTest, RatiosEnteredForAnOldRecordGiveSecondaryValues) {
    Shape shape{{{{"IA", "IB", "IC"}, kCurrents}}};
    shape.revision = 1991;
    RecordingWindow* window = openRecording(write("old", shape));
    ASSERT_NE(window, nullptr);
    window->record().moveCursorTo(window->record().session().sampleNearest(0.2));
    ASSERT_FALSE(window->record().session().offers(ValueBasis::Secondary));

    trivane::app::RatioDialog* dialog = window->editRatios();
    ASSERT_NE(dialog, nullptr);
    // A half-filled row is refused, and the dialog stays.
    dialog->fill(0, QStringLiteral("600"), QString(), Scaling::Primary);
    dialog->accept();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("problem"))->text().contains("IA"));
    EXPECT_FALSE(window->record().session().offers(ValueBasis::Secondary));
    for (std::size_t c = 0; c < 3; ++c) {
        dialog->fill(c, QStringLiteral("600"), QStringLiteral("5"), Scaling::Primary);
    }
    dialog->accept();

    ASSERT_TRUE(window->record().session().offers(ValueBasis::Secondary));
    window->record().chooseBasis(ValueBasis::Secondary);
    // Phase A is the reference, so its angle reads 0.
    EXPECT_EQ(
        figure(*window, QStringLiteral("A")),
        QStringLiteral("A\t%1\t%2").arg(formatTwoDecimals(100.0 / 120.0), formatTwoDecimals(0.0)));
    EXPECT_TRUE(desktop.messageBoxes.empty());
    // Not remembered: the same layout opened again has no ratio.
    RecordingWindow* again = openRecording(write("old2", shape));
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->record().session().offers(ValueBasis::Secondary));
    // A record that gives every channel its ratio has nothing to ask for.
    shape.revision = 2013;
    RecordingWindow* rated = openRecording(write("rated", shape));
    ASSERT_NE(rated, nullptr);
    EXPECT_EQ(rated->editRatios(), nullptr);
}

TEST_F(RecordSettingsTest, UnrecognisedChannelsOpenAsTracesAndAFormedGroupGivesFigures) {
    const Shape shape{
        {{{"X1", "X2", "X3", "X4"}, {kCurrents[0], kCurrents[1], kCurrents[2], {20.0, 10.0}}}}};
    const std::string path = write("unnamed", shape);
    RecordingWindow* window = openRecording(path);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(desktop.messageBoxes.empty());
    EXPECT_FALSE(window->record().session().estimates());
    EXPECT_EQ(window->record().shownChannels(), (std::vector<std::size_t>{0, 1, 2, 3}));
    for (int c = 0; c < 4; ++c) {
        auto* pane = window->findChild<TracePlot*>(QStringLiteral("channel%1").arg(c));
        ASSERT_NE(pane, nullptr) << c;
        EXPECT_EQ(pane->traces().size(), 1U);
    }
    EXPECT_TRUE(window->panel<trivane::app::FiguresPanel>().figuresText().isEmpty());
    EXPECT_TRUE(window->record().eventText().contains(QStringLiteral("No phasors are estimated")));
    const auto viewEntries = [window] {
        QStringList entries;
        for (const QAction* entry :
             window->findChild<QMenu*>(QStringLiteral("viewMenu"))->actions()) {
            entries << entry->text();
        }
        return entries;
    };
    EXPECT_TRUE(viewEntries().isEmpty());

    trivane::app::GroupDialog* dialog = window->editGroup();
    ASSERT_NE(dialog, nullptr);
    // One channel twice is refused.
    dialog->choose({Quantity::Current, {"X1", "X1", "X3"}, {}});
    dialog->accept();
    EXPECT_TRUE(dialog->isVisible());
    dialog->choose({Quantity::Current, {"X1", "X2", "X3"}, "X4"});
    dialog->accept();

    ASSERT_TRUE(window->record().session().estimates());
    window->record().moveCursorTo(window->record().session().sampleNearest(0.2));
    const auto expected = trivane::decompose(kCurrents[0], kCurrents[1], kCurrents[2]);
    EXPECT_EQ(figure(*window, kIec).section(QLatin1Char('\t'), 2),
              percent(*expected.voltageUnbalance));
    // The phases went into the group's pane; the neutral keeps its own.
    EXPECT_EQ(window->record().shownChannels(), (std::vector<std::size_t>{3}));
    EXPECT_NE(window->findChild<TracePlot*>(QStringLiteral("waveform0")), nullptr);
    EXPECT_TRUE(desktop.messageBoxes.empty());
    // View lists the formed group's pane, the sequence components and the
    // frequency, which a record without phasors had none of.
    EXPECT_EQ(viewEntries(), (QStringList{"I", "Sequence Components", "Frequency"}));

    // Records laid out alike open with the group formed.
    RecordingWindow* again = openRecording(path);
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(again->record().session().estimates());
    ASSERT_EQ(again->record().session().groups().size(), 1U);
    EXPECT_EQ(again->record().session().groups()[0].channels,
              (std::array<std::size_t, 3>{0, 1, 2}));
    EXPECT_EQ(again->record().shownChannels(), (std::vector<std::size_t>{3}));
}

TEST_F(RecordSettingsTest, ATrendTooSlowForPhasorsOpensWithTheReasonShown) {
    Shape shape{{{{"IA", "IB", "IC"}, kCurrents}}};
    shape.rate = 30.0;
    RecordingWindow* window = openRecording(write("trend", shape));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(desktop.messageBoxes.empty());
    EXPECT_FALSE(window->record().session().estimates());
    EXPECT_EQ(window->record().shownChannels().size(), 3U);
    const QString header = window->findChild<QLabel*>(QStringLiteral("header"))->text();
    EXPECT_TRUE(header.contains(QStringLiteral("not estimated"))) << header.toStdString();
    EXPECT_TRUE(header.contains(QStringLiteral("samples per cycle"))) << header.toStdString();
    EXPECT_TRUE(window->record().eventText().contains(QStringLiteral("samples per cycle")));
    // Nothing to send anywhere, said so.
    window->panel<trivane::app::FigureActions>().useInCalculator();
    ASSERT_EQ(desktop.messageBoxes.size(), 1U);
    window->record().stepCursor(3, false);
    EXPECT_EQ(window->record().session().cursor(), 3U);
}

TEST_F(RecordSettingsTest, AnyChannelShowsAsATraceFromTheMenu) {
    const Shape shape{
        {{{"IA", "IB", "IC"}, kCurrents}, {{"IN", "FREQ"}, {{5.0, 0.0}, {50.0, 0.0}}, "Hz"}}};
    RecordingWindow* window = openRecording(write("extra", shape));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->record().session().estimates());
    EXPECT_TRUE(window->record().shownChannels().empty());
    auto* menu = window->findChild<QMenu*>(QStringLiteral("showChannel"));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 5);
    EXPECT_EQ(menu->actions()[4]->text(), QStringLiteral("FREQ"));
    menu->actions()[4]->trigger();
    const auto* pane = window->findChild<TracePlot*>(QStringLiteral("channel4"));
    ASSERT_NE(pane, nullptr);
    ASSERT_EQ(pane->traces().size(), 1U);
    EXPECT_EQ(pane->traces()[0].label, QStringLiteral("FREQ"));
    EXPECT_EQ(pane->traces()[0].values, &window->record().session().samples().analog[4]);
    menu->actions()[4]->trigger();
    EXPECT_TRUE(window->record().shownChannels().empty());
}

}  // namespace

namespace {

// A balanced set at 50 Hz: the frequency is measured and shown, its trace
// drawn; a frequency entered fixes every window and is said; an empty field
// gives the record's own back.
TEST_F(RecordSettingsTest, TheFrequencyIsMeasuredShownAndCanBeFixed) {
    const Shape shape{{{{"VA", "VB", "VC"}, {{63.5, 0.0}, {63.5, -120.0}, {63.5, 120.0}}, "V"}}};
    RecordingWindow* window = openRecording(write("measured", shape));
    ASSERT_NE(window, nullptr);
    const auto& session = window->record().session();
    ASSERT_TRUE(session.analysis().frequency().measuredHz.has_value());
    EXPECT_NEAR(*session.analysis().frequency().measuredHz, kFrequency, 0.005);
    const auto* header = window->findChild<QLabel*>(QStringLiteral("header"));
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->text().contains(QStringLiteral("50.000 Hz on group V")))
        << header->text().toStdString();
    auto* pane = window->findChild<TracePlot*>(QStringLiteral("frequency"));
    ASSERT_NE(pane, nullptr);
    ASSERT_EQ(pane->traces().size(), 2U);
    const std::vector<double>& measured = *pane->traces()[0].values;
    EXPECT_TRUE(std::any_of(measured.begin(), measured.end(),
                            [](double hz) { return std::abs(hz - kFrequency) < 0.005; }));

    auto* field = window->findChild<QLineEdit*>(QStringLiteral("frequencyChoice"));
    ASSERT_NE(field, nullptr);
    field->setText(QStringLiteral("50.5"));
    emit field->editingFinished();
    ASSERT_TRUE(session.givenFrequency().has_value());
    EXPECT_DOUBLE_EQ(*session.givenFrequency(), 50.5);
    EXPECT_DOUBLE_EQ(session.analysis().frequencyHz(), 50.5);
    EXPECT_TRUE(header->text().contains(QStringLiteral("given"))) << header->text().toStdString();

    field->setText(QStringLiteral("fast"));
    emit field->editingFinished();
    ASSERT_EQ(desktop.messageBoxes.size(), 1U);
    EXPECT_DOUBLE_EQ(*session.givenFrequency(), 50.5);

    field->clear();
    emit field->editingFinished();
    EXPECT_FALSE(session.givenFrequency().has_value());
    EXPECT_DOUBLE_EQ(session.analysis().frequencyHz(), kFrequency);
}

}  // namespace
