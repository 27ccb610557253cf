// SPDX-License-Identifier: GPL-3.0-or-later
// Values and settings in the recording window: secondary values with their
// units, ratios asked only where they are needed and shown again as held,
// hidden panes kept hidden, a line kept in the ohms it was entered in, peaks
// that read RMS scaled in the traces, a voltage's components named as its,
// a group formed from the quantity's channels, every group in Copy, and the
// code page of a station's records.

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <array>
#include <cmath>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "app/diagram/phasor_diagram_view.h"
#include "app/recording/figure_actions.h"
#include "app/recording/figures_panel.h"
#include "app/recording/group_dialog.h"
#include "app/recording/line_data_dialog.h"
#include "app/recording/ratio_dialog.h"
#include "app/recording/record_view.h"
#include "app/recording/recording_window.h"
#include "app/recording/samples_panel.h"
#include "app/recording/trace_plot.h"
#include "calculator_with_records.h"
#include "fault_network.h"
#include "platform/result_format.h"
#include "record_writer.h"

namespace {

using trivane::Phasor;
using trivane::app::RatioDialog;
using trivane::app::RecordingWindow;
using trivane::app::TracePlot;
using trivane::comtrade::DataFormat;
using trivane::comtrade::Scaling;
using trivane::comtrade::ValueBasis;
using trivane::platform::formatTwoDecimals;
namespace rt = trivane::recording::testing;

// The voltage transformer's ratio (110 kV to 110 V) and the current
// transformer's (600 A to 1 A).
constexpr double kVoltageRatio = 1000.0;
constexpr double kCurrentRatio = 600.0;
constexpr double kLineKm = 80.0;

class RecordingValues : public trivane::test::CalculatorWithRecords {
protected:
    // The sending end of a line faulted (AG) halfway along at 0.1 s, in kV and
    // kA primary, the record giving the transformers' ratios where `ratios`.
    std::string writeLineFault(const std::string& stem, int revision, bool ratios) {
        const rt::Network network;
        const rt::EndPhasors before = rt::beforeFault(network);
        const rt::EndPhasors during = rt::duringFault(network, {"AG", 0.5, 0.0});
        rt::WaveScenario s;
        s.seconds = 0.3;
        s.stretches = {{0.0, false}, {0.1, false}};
        s.groups = {{"", true, {before.voltage, during.voltage}},
                    {"", false, {before.current, during.current}}};
        rt::WriterRecord record = rt::waveRecord(s, DataFormat::Binary32);
        for (std::size_t c = 0; c < 6 && ratios; ++c) {
            record.analog[c].primary = c < 3 ? 110000.0 : kCurrentRatio;
            record.analog[c].secondary = c < 3 ? 110.0 : 1.0;
        }
        rt::WriterOptions options;
        options.revision = revision;
        options.rates = {{s.rate, record.values.size()}};
        return rt::writeRecord(dir.path(), stem, record, options);
    }

    // The feeder currents of a 1991 record (no ratios), beside a frequency,
    // a direct voltage and a neutral.
    std::string writeOldFeeder() {
        std::vector<rt::SineChannel> channels = rt::unbalancedCurrents();
        channels.push_back({{"FREQ", "", "Hz"}, {10.0, 0.0}});
        channels.push_back({{"VDC", "", "V"}, {10.0, 0.0}});
        channels.push_back({{"IN", "N", "A"}, {10.0, 0.0}});
        rt::WriterRecord record =
            rt::sineRecord(channels, 50.0, rt::evenTimes(1000.0, 300), DataFormat::Binary32);
        rt::WriterOptions options;
        options.revision = 1991;
        options.rates = {{1000.0, 300}};
        return rt::writeRecord(dir.path(), "old", record, options);
    }

    RecordingWindow& open(const std::string& path) {
        RecordingWindow* window = openRecording(path);
        EXPECT_NE(window, nullptr);
        return *window;
    }

    static QString figureRow(const RecordingWindow& window, const QString& name) {
        for (const QString& line :
             window.panel<trivane::app::FiguresPanel>().figuresText().split(QLatin1Char('\n'))) {
            if (line.startsWith(name + QLatin1Char('\t'))) {
                return line;
            }
        }
        return {};
    }

    // Where the one fault was located, in km.
    static double location(const RecordingWindow& window) {
        const auto& faults = window.record().events().events().faults;
        EXPECT_EQ(faults.size(), 1U);
        return !faults.empty() && faults[0].location ? faults[0].location->distance : -1.0;
    }
};

TEST_F(RecordingValues, SecondaryVoltagesReadInVoltsAndCurrentsInAmperes) {
    RecordingWindow& window = open(writeLineFault("rated", 2013, true));
    window.record().moveCursorTo(window.record().session().sampleNearest(0.08));
    window.record().chooseGroup(0);
    const double primary = window.record().session().atCursor()[0].values->phases[0].magnitude;
    ASSERT_NEAR(primary, rt::Network{}.sourceKv, 1.0) << "kV, before the fault";

    window.record().chooseBasis(ValueBasis::Secondary);
    ASSERT_TRUE(desktop.messageBoxes.empty());
    EXPECT_EQ(window.record().session().basis(), ValueBasis::Secondary);
    EXPECT_EQ(figureRow(window, QStringLiteral("A")).section(QLatin1Char('\t'), 1, 1),
              formatTwoDecimals(primary * 1000.0 / kVoltageRatio))
        << "about 66 V, not 0.07 kV";
    const QString rows = window.panel<trivane::app::SamplesPanel>().valuesText();
    EXPECT_TRUE(rows.contains(QStringLiteral("\nVA\tV\t"))) << rows.toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("\nIA\tA\t"))) << rows.toStdString();

    window.panel<trivane::app::FigureActions>().copyFigures();
    const QString copied = QGuiApplication::clipboard()->mimeData()->text();
    EXPECT_TRUE(copied.contains(QStringLiteral("Group\tV\nChannels\tVA, VB, VC\nUnit\tV\n")))
        << copied.toStdString();
}

TEST_F(RecordingValues, OldRecordsAskRatiosOnlyOfTheGroupsAndTheChannelsShown) {
    RecordingWindow& window = open(writeOldFeeder());
    window.record().chooseBasis(ValueBasis::Secondary);
    EXPECT_EQ(window.record().session().basis(), ValueBasis::AsRecorded) << "not before the ratios";
    auto* dialog = window.findChild<RatioDialog*>();
    ASSERT_NE(dialog, nullptr) << "asked for, not refused";
    EXPECT_TRUE(desktop.messageBoxes.empty());
    for (const char* asked : {"primary0", "primary1", "primary2"}) {
        EXPECT_NE(dialog->findChild<QLineEdit*>(QString::fromLatin1(asked)), nullptr) << asked;
    }
    for (const char* spared : {"primary3", "primary4", "primary5"}) {
        EXPECT_EQ(dialog->findChild<QLineEdit*>(QString::fromLatin1(spared)), nullptr)
            << spared << ": a frequency, a direct voltage, a neutral not shown";
    }
    // Every row is needed for the values asked.
    dialog->fill(0, QStringLiteral("600"), QStringLiteral("5"), Scaling::Primary);
    dialog->accept();
    EXPECT_TRUE(dialog->isVisible());
    for (std::size_t c = 1; c < 3; ++c) {
        dialog->fill(c, QStringLiteral("600"), QStringLiteral("5"), Scaling::Primary);
    }
    dialog->accept();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.record().session().basis(), ValueBasis::Secondary);
    EXPECT_TRUE(desktop.messageBoxes.empty());
    // The frequency is what it was, and says so.
    window.record().showChannel(3, true);
    const QString rows = window.panel<trivane::app::SamplesPanel>().valuesText();
    EXPECT_TRUE(rows.contains(QStringLiteral("\nFREQ\tHz, as recorded\t"))) << rows.toStdString();

    // Shown on its own, the neutral is asked for as well; the ratios held
    // are shown again.
    window.record().showChannel(5, true);
    RatioDialog* again = window.editRatios();
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again->findChild<QLineEdit*>(QStringLiteral("primary5")), nullptr);
    EXPECT_EQ(again->findChild<QLineEdit*>(QStringLiteral("primary4")), nullptr);
    EXPECT_EQ(again->findChild<QLineEdit*>(QStringLiteral("primary1"))->text(),
              QStringLiteral("600"));
    EXPECT_EQ(again->findChild<QLineEdit*>(QStringLiteral("secondary1"))->text(),
              QStringLiteral("5"));
    again->accept();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.record().session().offers(ValueBasis::Secondary)) << "OK kept them";
}

TEST_F(RecordingValues, OkInTheRatioDialogKeepsTheHiddenPanesHidden) {
    RecordingWindow& window = open(writeLineFault("unrated", 1991, false));
    window.show();
    QAction* shown = window.findChild<QAction*>(QStringLiteral("waveform1Shown"));
    ASSERT_NE(shown, nullptr);
    shown->trigger();
    ASSERT_FALSE(window.findChild<TracePlot*>(QStringLiteral("waveform1"))->isVisible());

    RatioDialog* dialog = window.editRatios();
    ASSERT_NE(dialog, nullptr);
    dialog->fill(3, QStringLiteral("600"), QStringLiteral("1"), Scaling::Primary);
    dialog->accept();
    QCoreApplication::processEvents();
    const TracePlot* pane = window.findChild<TracePlot*>(QStringLiteral("waveform1"));
    ASSERT_NE(pane, nullptr);
    EXPECT_FALSE(pane->isVisible());
    EXPECT_TRUE(window.findChild<TracePlot*>(QStringLiteral("waveform0"))->isVisible());
    QAction* entry = window.findChild<QAction*>(QStringLiteral("waveform1Shown"));
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->isChecked());
    entry->trigger();
    EXPECT_TRUE(window.findChild<TracePlot*>(QStringLiteral("waveform1"))->isVisible());
}

TEST_F(RecordingValues, ALineKeepsTheOhmsItWasEnteredInWhenTheValuesChange) {
    RecordingWindow& window = open(writeLineFault("line", 2013, true));
    trivane::app::LineDataDialog* dialog = window.editLine();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit*>(QStringLiteral("z1"))->setText(QStringLiteral("4+j40"));
    dialog->findChild<QLineEdit*>(QStringLiteral("z0"))->setText(QStringLiteral("12+j120"));
    dialog->findChild<QLineEdit*>(QStringLiteral("length"))->setText(QStringLiteral("80 km"));
    auto* ohms = dialog->findChild<QComboBox*>(QStringLiteral("ohms"));
    ASSERT_NE(ohms, nullptr);
    ohms->setCurrentIndex(ohms->findData(int(ValueBasis::Primary)));
    dialog->accept();
    QCoreApplication::processEvents();
    const double primary = location(window);
    EXPECT_NEAR(primary, kLineKm / 2, 0.02 * kLineKm);

    for (const ValueBasis basis : {ValueBasis::Secondary, ValueBasis::AsRecorded}) {
        window.record().chooseBasis(basis);
        EXPECT_NEAR(location(window), primary, 1e-6 * kLineKm) << int(basis);
        ASSERT_TRUE(window.record().lineTexts().has_value());
        EXPECT_EQ(window.record().lineTexts()->basis, ValueBasis::Primary);
        EXPECT_TRUE(window.record().lineProblem().isEmpty());
    }
    // Shown again as entered, in its own ohms.
    window.record().chooseBasis(ValueBasis::Secondary);
    trivane::app::LineDataDialog* shownAgain = window.editLine();
    EXPECT_EQ(shownAgain->findChild<QComboBox*>(QStringLiteral("ohms"))->currentData().toInt(),
              int(ValueBasis::Primary));
    EXPECT_EQ(shownAgain->texts().z1, QStringLiteral("4+j40"));
    shownAgain->reject();
}

TEST_F(RecordingValues, ALineInOhmsTheRecordCannotConvertLocatesNothingAndSaysWhy) {
    RecordingWindow& window = open(writeLineFault("old-line", 1991, false));
    trivane::app::LineTexts texts{QStringLiteral("4+j40"), QStringLiteral("12+j120"),
                                  QStringLiteral("80 km"), ValueBasis::Secondary};
    window.record().setLine(trivane::analysis::LineModel{{4.0, 40.0}, {12.0, 120.0}, 80.0, "km"},
                            texts);
    EXPECT_LT(location(window), 0.0) << "no location";
    EXPECT_FALSE(window.record().lineProblem().isEmpty());
    EXPECT_TRUE(
        window.record().eventText().endsWith(window.record().lineProblem() + QStringLiteral("\n")));
    EXPECT_TRUE(window.record().lineProblem().contains(
        QStringLiteral("Enter the line again in as recorded ohms")))
        << window.record().lineProblem().toStdString();
}

TEST_F(RecordingValues, PeaksReadRmsScalesTheTracesAndTheirScalesWithThePhasors) {
    rt::Scene scene;
    scene.peaksReadRms = true;
    RecordingWindow& window = open(rt::writeScene(dir.path(), scene));
    const TracePlot* pane = window.findChild<TracePlot*>(QStringLiteral("waveform0"));
    ASSERT_NE(pane, nullptr);
    const auto before = pane->valueRange();
    window.record().chooseRmsScaled(true);
    pane = window.findChild<TracePlot*>(QStringLiteral("waveform0"));
    const auto after = pane->valueRange();
    EXPECT_NEAR(after.second, before.second * std::sqrt(2.0), 1e-6 * std::abs(before.second));
    EXPECT_NEAR(after.first, before.first * std::sqrt(2.0), 1e-6 * std::abs(before.first));
    EXPECT_EQ(pane->traces()[0].values, &window.record().session().samples().analog[0]);
    // The trace's peak and the phasor agree: 100 A RMS, 141 A at the crest.
    double peak = 0.0;
    for (const double v : *pane->traces()[0].values) {
        peak = std::max(peak, std::abs(v));
    }
    EXPECT_NEAR(peak, 100.0 * std::sqrt(2.0), 1.0);
}

TEST_F(RecordingValues, AVoltageGroupsDiagramNamesItsComponentsV0V1V2) {
    RecordingWindow& window = open(writeLineFault("names", 2013, true));
    window.record().chooseGroup(0);
    ASSERT_EQ(window.record().chosen()->quantity, trivane::recording::Quantity::Voltage);
    const QString svg =
        QString::fromUtf8(window.panel<trivane::app::FiguresPanel>().diagram().svg());
    for (const char* heading :
         {"Zero sequence V0", "Positive sequence V1", "Negative sequence V2"}) {
        EXPECT_TRUE(svg.contains(QString::fromUtf8(heading))) << heading;
    }
    EXPECT_FALSE(svg.contains(QStringLiteral("I0")));
    EXPECT_FALSE(figureRow(window, QStringLiteral("3V0")).isEmpty());
    window.record().chooseGroup(1);
    EXPECT_TRUE(QString::fromUtf8(window.panel<trivane::app::FiguresPanel>().diagram().svg())
                    .contains(QStringLiteral("Zero sequence I0")));
}

TEST_F(RecordingValues, FormGroupStartsFromTheChannelsOfTheQuantityChosen) {
    // Names that form no group, voltages first.
    std::vector<rt::SineChannel> channels;
    const char* names[] = {"X1", "X2", "X3", "X4", "X5", "X6"};
    for (std::size_t k = 0; k < 6; ++k) {
        channels.push_back({{names[k], "", k < 3 ? "kV" : "A"}, {10.0, -120.0 * double(k % 3)}});
    }
    rt::WriterRecord record =
        rt::sineRecord(channels, 50.0, rt::evenTimes(1000.0, 300), DataFormat::Binary32);
    rt::WriterOptions options;
    options.rates = {{1000.0, 300}};
    RecordingWindow& window = open(rt::writeRecord(dir.path(), "unnamed", record, options));
    trivane::app::GroupDialog* dialog = window.editGroup();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->group().quantity, trivane::recording::Quantity::Current);
    EXPECT_EQ(dialog->group().phases, (std::array<QString, 3>{"X4", "X5", "X6"}));
    auto* quantity = dialog->findChild<QComboBox*>(QStringLiteral("quantity"));
    quantity->setCurrentIndex(quantity->findData(int(trivane::recording::Quantity::Voltage)));
    EXPECT_EQ(dialog->group().phases, (std::array<QString, 3>{"X1", "X2", "X3"}));
    dialog->reject();
}

TEST_F(RecordingValues, CopyTakesEveryGroupAtTheCursor) {
    RecordingWindow& window = open(writeLineFault("both", 2013, true));
    window.record().moveCursorTo(window.record().session().sampleNearest(0.2));
    window.panel<trivane::app::FigureActions>().copyFigures();
    const QString copied = QGuiApplication::clipboard()->mimeData()->text();
    const QStringList blocks = copied.split(QStringLiteral("\n\n"));
    QStringList groups;
    for (const QString& block : blocks) {
        if (block.startsWith(QStringLiteral("Group\t"))) {
            groups << block.section(QLatin1Char('\n'), 0, 0);
            EXPECT_TRUE(block.contains(QStringLiteral("\nA\t"))) << block.toStdString();
            EXPECT_TRUE(block.contains(QStringLiteral("Unbalance\t"))) << block.toStdString();
        }
    }
    EXPECT_EQ(groups, (QStringList{"Group\tV", "Group\tI"}));
    EXPECT_TRUE(copied.startsWith(QStringLiteral("File\t")));
}

TEST_F(RecordingValues, TheCodePageChosenReadsTheRecordAgainAndIsKeptForTheStation) {
    rt::WriterRecord record = rt::sineRecord(rt::unbalancedCurrents(), 50.0,
                                             rt::evenTimes(1000.0, 300), DataFormat::Binary32);
    rt::WriterOptions options;
    options.rates = {{1000.0, 300}};
    options.revision = 1999;
    // "Подстанция" in Windows-1251.
    options.station = "\xCF\xEE\xE4\xF1\xF2\xE0\xED\xF6\xE8\xFF";
    const std::string path = rt::writeRecord(dir.path(), "station", record, options);
    RecordingWindow& window = open(path);
    EXPECT_EQ(window.record().station(), QStringLiteral("Подстанция"));
    auto* choice = window.findChild<QComboBox*>(QStringLiteral("codePageChoice"));
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->currentData().toInt(), -1) << "read as its bytes read";

    const QPointer<RecordingWindow> first(&window);
    window.record().chooseCodePage(trivane::comtrade::CodePage::Latin1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(first.isNull() || !first->isVisible()) << "closed";
    std::vector<RecordingWindow*> windows;
    for (RecordingWindow* w : calculator->findChildren<RecordingWindow*>()) {
        if (w != first.data()) {
            windows.push_back(w);
        }
    }
    ASSERT_EQ(windows.size(), 1U) << "the window read again took the first one's place";
    RecordingWindow& again = *windows.front();
    EXPECT_EQ(again.record().codePage(), trivane::comtrade::CodePage::Latin1);
    EXPECT_EQ(again.record().station(),
              QString::fromLatin1("\xCF\xEE\xE4\xF1\xF2\xE0\xED\xF6\xE8\xFF"));
    EXPECT_EQ(again.findChild<QComboBox*>(QStringLiteral("codePageChoice"))->currentText(),
              QStringLiteral("Latin-1"));

    // The station's next record is read so from the start.
    RecordingWindow& next = open(path);
    EXPECT_EQ(next.record().codePage(), trivane::comtrade::CodePage::Latin1);
    next.record().chooseCodePage(std::nullopt);
    QCoreApplication::processEvents();
    RecordingWindow& last = open(path);
    EXPECT_FALSE(last.record().codePage().has_value());
    EXPECT_TRUE(desktop.messageBoxes.empty());
}

}  // namespace
