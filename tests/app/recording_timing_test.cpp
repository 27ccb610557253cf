// SPDX-License-Identifier: GPL-3.0-or-later
// Timing the protection in the recording window: the status changes listed
// and timed against each other and the fault, the cursor taken to them by a
// row or a key, the status channels chosen by names and patterns, Δt in
// cycles, and the changes and the times as the window counts them carried
// into Copy and Export.

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <array>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/recording/figure_actions.h"
#include "app/recording/record_view.h"
#include "app/recording/recording_window.h"
#include "app/recording/status_events_panel.h"
#include "app/recording/status_filter.h"
#include "app/recording/status_plot.h"
#include "app/recording/time_view.h"
#include "calculator_with_records.h"
#include "record_writer.h"

namespace {

using trivane::Phasor;
using trivane::app::RecordingWindow;
using trivane::app::StatusEventsPanel;
namespace rt = trivane::recording::testing;

constexpr double kRate = 1000.0;
constexpr std::size_t kInception = 100;  // samples, at 1 kHz: 100 ms
// Each channel's changes, as samples that show the new value: the trip
// outputs a cycle and a half after inception, the breaker's contacts 45 ms
// after them, a close command that never changes.
const std::vector<std::string> kStatus{"TRP A", "TRP B", "52A", "52B", "CLOSE"};
const std::vector<std::vector<std::size_t>> kToggles{{130, 190}, {130, 190}, {175}, {176}, {}};

using PhaseSet = std::array<Phasor, 3>;

PhaseSet balanced(double magnitude, double angle = 0.0) {
    return {{{magnitude, angle}, {magnitude, angle - 120.0}, {magnitude, angle + 120.0}}};
}

class RecordingTiming : public trivane::test::CalculatorWithRecords {
protected:
    // Load, a phase-A fault from 100 ms, the breaker open from 176 ms.
    RecordingWindow& openTrip() {
        rt::WaveScenario s;
        s.seconds = 0.3;
        s.rate = kRate;
        s.stretches = {{0.0, false}, {kInception / kRate, true}, {0.176, false}};
        s.groups = {{"", true, {balanced(63.5), balanced(63.5), balanced(63.5)}},
                    {"",
                     false,
                     {balanced(1.0, -30.0), PhaseSet{{{12.0, -80.0}, {1.0, -150.0}, {1.0, 90.0}}},
                      PhaseSet{}}}};
        s.status = kStatus;
        s.toggles = kToggles;
        rt::WriterRecord record = rt::waveRecord(s, trivane::comtrade::DataFormat::Binary32);
        rt::WriterOptions options;
        options.rates = {{kRate, record.values.size()}};
        RecordingWindow* window =
            openRecording(rt::writeRecord(dir.path(), "trip", record, options));
        EXPECT_NE(window, nullptr);
        return *window;
    }

    static QStringList column(const StatusEventsPanel& panel, int c) {
        QStringList cells;
        const QStringList lines = panel.eventsText().split(QLatin1Char('\n'));
        for (qsizetype r = 1; r < lines.size(); ++r) {
            cells << lines[r].split(QLatin1Char('\t')).value(c);
        }
        return cells;
    }
};

TEST_F(RecordingTiming, TheEventsPanelListsEveryChangeTimedAgainstTheOneBeforeAndTheFault) {
    RecordingWindow& window = openTrip();
    const auto& faults = window.record().events().events().faults;
    ASSERT_FALSE(faults.empty());
    const double inception = faults.front().detection.inceptionSeconds;
    EXPECT_NEAR(inception, 0.1, 2e-3);

    const StatusEventsPanel& panel = window.panel<StatusEventsPanel>();
    const QStringList lines = panel.eventsText().split(QLatin1Char('\n'));
    EXPECT_EQ(lines.front(),
              QStringLiteral("From the first sample (ms)\tChannel\tChange\tSince the "
                             "previous (ms)\tSince inception (ms)"));
    EXPECT_EQ(column(panel, 1), (QStringList{"TRP A", "TRP B", "52A", "52B", "TRP A", "TRP B"}));
    EXPECT_EQ(column(panel, 0),
              (QStringList{"130.000", "130.000", "175.000", "176.000", "190.000", "190.000"}));
    EXPECT_EQ(column(panel, 2), (QStringList{"0\u21921", "0\u21921", "0\u21921", "0\u21921",
                                             "1\u21920", "1\u21920"}));
    EXPECT_EQ(column(panel, 3), (QStringList{"", "0.000", "45.000", "1.000", "14.000", "0.000"}));
    // From the inception the fault summary found, to the microsecond.
    const QString sinceTrip = column(panel, 4).front();
    EXPECT_NEAR(sinceTrip.toDouble(), 130.0 - inception * 1000.0, 1e-3);
}

TEST_F(RecordingTiming, ChoosingARowPutsTheCursorOnTheChangeAndTheKeysGoFromChangeToChange) {
    RecordingWindow& window = openTrip();
    StatusEventsPanel& panel = window.panel<StatusEventsPanel>();
    panel.chooseRow(2);  // 52A opens at sample 175
    EXPECT_EQ(window.record().session().cursor(), 175U);
    ASSERT_TRUE(window.record().chosenStatus().has_value());
    EXPECT_EQ(*window.record().chosenStatus(), 2U);
    EXPECT_TRUE(window.panel<trivane::app::StatusPlot>().lines().size() >= 4U);

    // Any channel's next change, then the chosen channel's.
    const auto trigger = [&](const char* name) {
        QAction* action = window.findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(action, nullptr) << name;
        if (action != nullptr) {
            action->trigger();
        }
    };
    trigger("nextStatusChange");
    EXPECT_EQ(window.record().session().cursor(), 176U) << "52B";
    trigger("nextStatusChange");
    EXPECT_EQ(window.record().session().cursor(), 190U) << "both trips reset";
    trigger("previousStatusChange");
    trigger("previousStatusChange");
    EXPECT_EQ(window.record().session().cursor(), 175U);
    trigger("previousChosenChange");
    EXPECT_EQ(desktop.messageBoxes.size(), 1U) << "52A changes once";
    window.record().moveCursorTo(0);
    trigger("nextChosenChange");
    EXPECT_EQ(window.record().session().cursor(), 175U);
    EXPECT_EQ(desktop.messageBoxes.size(), 1U);

    // The keys are the menu's, as the window reads them.
    EXPECT_EQ(window.findChild<QAction*>(QStringLiteral("nextStatusChange"))->shortcut(),
              QKeySequence(Qt::CTRL | Qt::Key_Right));
    EXPECT_EQ(window.findChild<QAction*>(QStringLiteral("previousChosenChange"))->shortcut(),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Left));
}

TEST_F(RecordingTiming, AJumpOutOfAZoomedViewTakesTheViewWithIt) {
    RecordingWindow& window = openTrip();
    trivane::app::TimeView& time = window.record().time();
    window.record().moveCursorTo(20);
    time.setRange(0.0, 0.05);
    window.findChild<QAction*>(QStringLiteral("nextStatusChange"))->trigger();
    const double at = window.record().session().cursorSeconds();
    EXPECT_NEAR(at, 0.130, 1e-9);
    EXPECT_LE(time.start(), at);
    EXPECT_GE(time.end(), at);
    EXPECT_NEAR(time.end() - time.start(), 0.05, 1e-9) << "the zoom is kept";

    time.setRange(0.0, 0.05);
    window.findChild<QAction*>(QStringLiteral("goToFault"))->trigger();
    EXPECT_LE(time.start(), window.record().session().cursorSeconds());
    EXPECT_GE(time.end(), window.record().session().cursorSeconds());
}

struct FilterCase {
    const char* name;
    const char* filter;
    std::vector<QString> passed;  ///< of TRP A, TRP B, 52A, 52B, CLOSE
};

void PrintTo(const FilterCase& c, std::ostream* out) {
    *out << c.name;
}

class StatusFilters : public ::testing::TestWithParam<FilterCase> {};

TEST_P(StatusFilters, PassTheNamesAnyTermMatches) {
    const FilterCase& c = GetParam();
    std::vector<QString> passed;
    for (const std::string& name : kStatus) {
        if (trivane::app::statusNameMatches(QString::fromStdString(name),
                                            QString::fromLatin1(c.filter))) {
            passed.push_back(QString::fromStdString(name));
        }
    }
    EXPECT_EQ(passed, c.passed);
}

INSTANTIATE_TEST_SUITE_P(
    Filters, StatusFilters,
    ::testing::Values(FilterCase{"empty_passes_all", "", {"TRP A", "TRP B", "52A", "52B", "CLOSE"}},
                      FilterCase{"part_of_a_name", "trp", {"TRP A", "TRP B"}},
                      FilterCase{"a_list", "TRP, 52A", {"TRP A", "TRP B", "52A"}},
                      FilterCase{"semicolons_and_blanks", " 52A ;; close ", {"52A", "CLOSE"}},
                      FilterCase{"a_pattern_takes_the_whole_name", "52?", {"52A", "52B"}},
                      FilterCase{"a_pattern_anchored", "*A", {"TRP A", "52A"}},
                      FilterCase{"nothing_matches", "BF", {}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(RecordingTiming, TheFilterChoosesWhatIsListedDrawnAndJumpedTo) {
    RecordingWindow& window = openTrip();
    window.record().filterStatus(QStringLiteral("TRP, 52A"), false);
    EXPECT_EQ(column(window.panel<StatusEventsPanel>(), 1),
              (QStringList{"TRP A", "TRP B", "52A", "TRP A", "TRP B"}));
    EXPECT_EQ(window.panel<trivane::app::StatusPlot>().lines().size(), 3U);
    window.record().moveCursorTo(175);
    window.findChild<QAction*>(QStringLiteral("nextStatusChange"))->trigger();
    EXPECT_EQ(window.record().session().cursor(), 190U) << "52B is not listed";
}

TEST_F(RecordingTiming, DeltaTIsGivenInCyclesAtTheFrequencyInUse) {
    RecordingWindow& window = openTrip();
    window.record().moveCursorTo(130);
    window.record().toggleReferenceCursor();
    window.record().moveCursorTo(175);
    const QString text = window.findChild<QLabel*>(QStringLiteral("cursorText"))->text();
    EXPECT_TRUE(text.contains(
        QStringLiteral("\u0394t = 45.000 ms, 2.25 cycles at 50 Hz from the reference cursor")))
        << text.toStdString();
}

TEST_F(RecordingTiming, CopyAndExportCarryTheChangesAndCountFromTheTriggerWhereAsked) {
    RecordingWindow& window = openTrip();
    const auto trigger = window.record().events().events().triggerSeconds;
    ASSERT_TRUE(trigger.has_value());
    window.record().countFromTrigger(true);

    window.panel<trivane::app::FigureActions>().copyFigures();
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    const QString text = copied->text();
    EXPECT_TRUE(text.contains(QStringLiteral("Status changes\nFrom the trigger (ms)\tChannel")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\t52A\t0\u21921\t")));
    EXPECT_TRUE(copied->html().contains(QStringLiteral("52B")));

    desktop.savePath = QString::fromStdString(dir.path() + "/changes.csv");
    desktop.saveFilter = QStringLiteral("Status changes (*.csv)");
    window.panel<trivane::app::FigureActions>().exportTable();
    ASSERT_TRUE(desktop.messageBoxes.empty());
    QFile csv(desktop.savePath);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QStringList rows = QString::fromUtf8(csv.readAll()).split(QLatin1Char('\n'));
    EXPECT_EQ(
        rows.front(),
        QStringLiteral("from_trigger_ms,channel,from,to,since_previous_ms,since_inception_ms"));
    const double fromTrigger = rows.value(3).section(QLatin1Char(','), 0, 0).toDouble();
    EXPECT_NEAR(fromTrigger, 175.0 - *trigger * 1000.0, 1e-3) << rows.value(3).toStdString();
    EXPECT_EQ(rows.value(3).section(QLatin1Char(','), 1, 3), QStringLiteral("52A,0,1"));

    // The summary counts as the window does.
    desktop.savePath = QString::fromStdString(dir.path() + "/summary.txt");
    desktop.saveFilter = QStringLiteral("Summary of what happened (*.txt)");
    window.panel<trivane::app::FigureActions>().exportTable();
    QFile summary(desktop.savePath);
    ASSERT_TRUE(summary.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(summary.readAll());
    EXPECT_EQ(written, window.record().eventText());
    EXPECT_TRUE(written.contains(QStringLiteral("the times below count from it")));
    const double inception =
        window.record().events().events().faults.front().detection.inceptionSeconds;
    const QString inceptionLine =
        written.section(QStringLiteral("  Inception"), 1).section(QLatin1Char('\n'), 0, 0);
    EXPECT_EQ(inceptionLine.trimmed(),
              QStringLiteral("%1 s").arg(QString::number(inception - *trigger, 'f', 6)))
        << written.toStdString();
}

}  // namespace
