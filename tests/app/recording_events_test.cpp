// SPDX-License-Identifier: GPL-3.0-or-later
// What happened in a record, as the recording window answers it: it opens on
// the fault it found, states the trigger, draws the status channels that
// change, locates the fault on a line entered once per station, and puts the
// summary into Copy and Export.

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <memory>
#include <optional>
#include <string>

#include "app/calculator/GUI.h"
#include "app/calculator_commands.h"
#include "app/recording/figure_actions.h"
#include "app/recording/line_data_dialog.h"
#include "app/recording/record_view.h"
#include "app/recording/recording_commands.h"
#include "app/recording/recording_window.h"
#include "app/recording/status_plot.h"
#include "calculator_with_records.h"
#include "record_writer.h"

namespace {

using trivane::app::LineDataDialog;
using trivane::app::RecordingWindow;
using trivane::app::StatusLine;
using trivane::comtrade::DataFormat;
namespace rt = trivane::recording::testing;

constexpr double kFaultAt = 0.1;

class RecordingEvents : public trivane::test::CalculatorWithRecords {
protected:
    // Balanced load, then a fault on phase A from kFaultAt; TRIP sets with it.
    std::string writeFault(const std::string& stem = "fault") {
        rt::FaultScenario scenario;
        scenario.seconds = 0.3;
        scenario.faultAt = kFaultAt;
        rt::WriterRecord record = rt::faultRecord(scenario, DataFormat::Binary32);
        rt::WriterOptions options;
        options.rates = {{scenario.rate, record.values.size()}};
        return rt::writeRecord(dir.path(), stem, record, options);
    }

    // The same load throughout: nothing happens.
    std::string writeQuiet() {
        rt::FaultScenario scenario;
        scenario.seconds = 0.3;
        scenario.currentAfter = scenario.currentBefore;
        scenario.dcShare = 0.0;
        rt::WriterRecord record = rt::faultRecord(scenario, DataFormat::Binary32);
        rt::WriterOptions options;
        options.rates = {{scenario.rate, record.values.size()}};
        return rt::writeRecord(dir.path(), "quiet", record, options);
    }

    RecordingWindow& open(const std::string& path) {
        RecordingWindow* window = openRecording(path);
        EXPECT_NE(window, nullptr);
        return *window;
    }

    QAction* action(RecordingWindow& window, const char* name) {
        return window.findChild<QAction*>(QString::fromLatin1(name));
    }
};

TEST_F(RecordingEvents, OpensOnTheFaultItFoundAndSaysWhatHappened) {
    RecordingWindow& window = open(writeFault());
    const auto& faults = window.record().events().events().faults;
    ASSERT_EQ(faults.size(), 1U);
    EXPECT_EQ(window.record().session().groups()[faults[0].group].quantity,
              trivane::recording::Quantity::Current);
    EXPECT_EQ(window.record().chosenGroup(), static_cast<int>(faults[0].group));
    EXPECT_EQ(window.record().session().cursor(),
              window.record().session().sampleNearest(faults[0].detection.fault.seconds));
    EXPECT_GT(window.record().session().cursorSeconds(), kFaultAt);

    const QString summary = window.record().eventText();
    EXPECT_TRUE(summary.contains(QStringLiteral("AG"))) << summary.toStdString();
    const auto* shown = window.findChild<QLabel*>(QStringLiteral("eventText"));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(), summary);
    const auto* header = window.findChild<QLabel*>(QStringLiteral("header"));
    EXPECT_TRUE(header->text().contains(QStringLiteral("Trigger"))) << header->text().toStdString();

    // Away and back: the key and the menu entry are one action.
    window.record().moveCursorTo(0);
    QAction* goTo = action(window, "goToFault");
    ASSERT_NE(goTo, nullptr);
    EXPECT_EQ(goTo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
    goTo->trigger();
    EXPECT_EQ(window.record().session().cursor(),
              window.record().session().sampleNearest(faults[0].detection.fault.seconds));
    EXPECT_TRUE(desktop.messageBoxes.empty());
}

TEST_F(RecordingEvents, WithoutAFaultOpensAtTheFirstWindowAndGoToFaultSaysSo) {
    RecordingWindow& window = open(writeQuiet());
    EXPECT_TRUE(window.record().events().events().faults.empty());
    EXPECT_EQ(window.record().session().cursor(), window.record().session().firstWholeWindow());
    action(window, "goToFault")->trigger();
    ASSERT_EQ(desktop.messageBoxes.size(), 1U);
    EXPECT_EQ(desktop.messageBoxes[0].text, QStringLiteral("No fault was found in this record."));
    EXPECT_EQ(window.record().session().cursor(), window.record().session().firstWholeWindow());
}

TEST_F(RecordingEvents, StatusChannelsThatChangeAreDrawnWithTheirValueAtTheCursor) {
    RecordingWindow& window = open(writeFault());
    const std::vector<StatusLine>& lines = window.panel<trivane::app::StatusPlot>().lines();
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0].name, QStringLiteral("TRIP"));
    ASSERT_EQ(lines[0].changes.size(), 1U);
    EXPECT_NEAR(lines[0].changes[0], kFaultAt, 1.5e-3);
    EXPECT_FALSE(lines[0].valueAt(kFaultAt - 0.01));
    EXPECT_TRUE(lines[0].valueAt(kFaultAt + 0.01));

    window.record().filterStatus(QStringLiteral("52"), true);
    EXPECT_TRUE(window.panel<trivane::app::StatusPlot>().lines().empty())
        << "no channel is named so";
    window.record().filterStatus(QStringLiteral("trip"), false);
    EXPECT_EQ(window.panel<trivane::app::StatusPlot>().lines().size(), 1U)
        << "names match in any letter case";
}

TEST_F(RecordingEvents, TimesCountFromTheTriggerOnRequest) {
    RecordingWindow& window = open(writeFault());
    const auto trigger = window.record().events().events().triggerSeconds;
    ASSERT_TRUE(trigger.has_value());
    const auto* cursor = window.findChild<QLabel*>(QStringLiteral("cursorText"));
    window.record().countFromTrigger(true);
    EXPECT_TRUE(cursor->text().contains(QStringLiteral("from the trigger")))
        << cursor->text().toStdString();
    window.record().countFromTrigger(false);
    EXPECT_FALSE(cursor->text().contains(QStringLiteral("from the trigger")));
}

TEST_F(RecordingEvents, LineDataLocatesTheFaultAndIsRememberedForTheStation) {
    RecordingWindow& window = open(writeFault());
    EXPECT_FALSE(window.record().events().events().faults[0].location.has_value());

    LineDataDialog* dialog = window.editLine();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit*>(QStringLiteral("z1"))->setText(QStringLiteral("0"));
    dialog->findChild<QLineEdit*>(QStringLiteral("z0"))->setText(QStringLiteral("30@75"));
    dialog->findChild<QLineEdit*>(QStringLiteral("length"))->setText(QStringLiteral("80 km"));
    dialog->accept();
    EXPECT_TRUE(dialog->isVisible()) << "a zero impedance locates nothing";
    EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("problem"))
                    ->text()
                    .startsWith(QStringLiteral("Z1: \"0\" is not an impedance")));
    dialog->findChild<QLineEdit*>(QStringLiteral("z1"))->setText(QStringLiteral("10@80"));
    dialog->accept();
    QCoreApplication::processEvents();

    ASSERT_TRUE(window.record().events().events().faults[0].location.has_value());
    EXPECT_TRUE(window.record().eventText().contains(QStringLiteral("km")))
        << window.record().eventText().toStdString();

    // The next record of the same station opens with the line known.
    RecordingWindow& next = open(writeFault("again"));
    ASSERT_FALSE(next.record().events().events().faults.empty());
    EXPECT_TRUE(next.record().events().events().faults[0].location.has_value());
    next.record().setLine(std::nullopt, std::nullopt);
    RecordingWindow& third = open(writeFault("third"));
    EXPECT_FALSE(third.record().events().events().faults[0].location.has_value())
        << "a line cleared is forgotten";
}

TEST_F(RecordingEvents, CopyAndExportCarryTheSummary) {
    RecordingWindow& window = open(writeFault());
    window.panel<trivane::app::FigureActions>().copyFigures();
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->text().endsWith(window.record().eventText()));
    EXPECT_TRUE(copied->html().contains(QStringLiteral("AG")));

    desktop.savePath = QString::fromStdString(dir.path() + "/fault-summary.txt");
    desktop.saveFilter = QStringLiteral("Summary of what happened (*.txt)");
    window.panel<trivane::app::FigureActions>().exportTable();
    ASSERT_TRUE(desktop.messageBoxes.empty());
    QFile saved(desktop.savePath);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), window.record().eventText());
}

}  // namespace
