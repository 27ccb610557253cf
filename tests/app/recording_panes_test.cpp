// SPDX-License-Identifier: GPL-3.0-or-later
// The recording window as a reader checks and hands on what it shows: every
// pane's value scale, its zoom and the panes hidden, the record's own texts,
// Copy with its context, the records opened last, and the view as a PDF.

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLibrary>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/calculator/GUI.h"
#include "app/calculator_commands.h"
#include "app/recording/figure_actions.h"
#include "app/recording/figures_panel.h"
#include "app/recording/recent_records.h"
#include "app/recording/record_view.h"
#include "app/recording/recording_commands.h"
#include "app/recording/recording_window.h"
#include "app/recording/trace_plot.h"
#include "app/recording/view_output.h"
#include "calculator_with_records.h"
#include "record_writer.h"

namespace {

using trivane::app::RecordingWindow;
using trivane::app::TracePlot;
using trivane::comtrade::DataFormat;
namespace rt = trivane::recording::testing;

class RecordingPanes : public trivane::test::CalculatorWithRecords {
protected:
    void SetUp() override {
        CalculatorWithRecords::SetUp();
        calculator->show();
    }

    std::string writeFault(const std::string& stem = "fault") {
        rt::FaultScenario scenario;
        scenario.seconds = 0.4;
        rt::WriterRecord record = rt::faultRecord(scenario, DataFormat::Binary32);
        rt::WriterOptions options;
        options.rates = {{scenario.rate, record.values.size()}};
        return rt::writeRecord(dir.path(), stem, record, options);
    }

    RecordingWindow& open(const std::string& path) {
        RecordingWindow* window = openRecording(path);
        EXPECT_NE(window, nullptr);
        window->resize(1200, 900);
        return *window;
    }
};

TEST_F(RecordingPanes, EveryPaneHasALabelledScaleThatZoomsAndFits) {
    RecordingWindow& window = open(writeFault());
    const auto plots = window.findChildren<TracePlot*>();
    ASSERT_GE(plots.size(), 3);
    for (TracePlot* plot : plots) {
        // As short as a pane gets with many groups.
        plot->resize(plot->width(), plot->minimumSizeHint().height());
        const QStringList ticks = plot->valueTickTexts();
        EXPECT_GE(ticks.size(), 2) << plot->objectName().toStdString() << ": "
                                   << ticks.join(QLatin1Char(' ')).toStdString();
    }

    TracePlot* plot = window.findChild<TracePlot*>(QStringLiteral("waveform0"));
    ASSERT_NE(plot, nullptr);
    const auto fitted = plot->valueRange();
    QWheelEvent wheel(QPointF(200, 50), plot->mapToGlobal(QPointF(200, 50)), QPoint(),
                      QPoint(0, 240), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(plot, &wheel);
    const auto zoomed = plot->valueRange();
    EXPECT_LT(zoomed.second - zoomed.first, 0.7 * (fitted.second - fitted.first));
    EXPECT_NEAR((zoomed.first + zoomed.second) / 2, (fitted.first + fitted.second) / 2,
                1e-9 * (fitted.second - fitted.first));
    // Out no further than the whole record, and back to it on demand.
    plot->zoomValues(1e3);
    EXPECT_EQ(plot->valueRange(), fitted);
    plot->zoomValues(0.25);
    plot->findChild<QAction*>(QStringLiteral("fitValues"))->trigger();
    EXPECT_EQ(plot->valueRange(), fitted);
}

TEST_F(RecordingPanes, TheViewMenuHidesAGroupsPane) {
    RecordingWindow& window = open(writeFault());
    window.show();
    auto* pane = window.findChild<TracePlot*>(QStringLiteral("waveform1"));
    auto* shown = window.findChild<QAction*>(QStringLiteral("waveform1Shown"));
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(pane->isVisible());
    shown->trigger();
    EXPECT_FALSE(pane->isVisible());
    EXPECT_TRUE(window.findChild<TracePlot*>(QStringLiteral("waveform0"))->isVisible());
    shown->trigger();
    EXPECT_TRUE(pane->isVisible());
}

TEST_F(RecordingPanes, TheRecordsHeaderShowsInATabOfItsOwn) {
    const std::string path = writeFault();
    // Markup and an escape sequence, as a file may hold them.
    std::ofstream(dir.path() + "/fault.hdr", std::ios::binary) << "Trip <b>Z1</b>\x1B[2J\n";
    RecordingWindow& window = open(path);
    auto* header = window.findChild<QPlainTextEdit*>(QStringLiteral("companionHeader"));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->toPlainText(), QStringLiteral("Trip <b>Z1</b>\\x1B[2J\n"));
    EXPECT_EQ(window.findChild<QPlainTextEdit*>(QStringLiteral("companionInformation")), nullptr);
}

TEST_F(RecordingPanes, CopyCarriesItsContextAndEveryFigureShown) {
    RecordingWindow& window = open(writeFault());
    window.record().moveCursorTo(window.record().session().sampleNearest(0.3));
    QGuiApplication::clipboard()->clear();
    window.panel<trivane::app::FigureActions>().copyFigures();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    std::map<QString, QStringList> cells;
    for (const QString& line : data->text().split(QLatin1Char('\n'))) {
        const QStringList row = line.split(QLatin1Char('\t'));
        cells[row.front()] = row.mid(1);
    }
    EXPECT_EQ(cells[QStringLiteral("File")],
              QStringList{QString::fromStdString(window.record().session().source().configFile)});
    EXPECT_EQ(cells[QStringLiteral("Group")],
              QStringList{QString::fromStdString(
                  window.record()
                      .session()
                      .groups()[static_cast<std::size_t>(window.record().chosenGroup())]
                      .name)});
    EXPECT_EQ(cells[QStringLiteral("Channels")], QStringList{QStringLiteral("IA, IB, IC")});
    EXPECT_EQ(cells[QStringLiteral("Filter")], QStringList{QStringLiteral("Full-cycle DFT")});
    EXPECT_EQ(cells[QStringLiteral("Values")], QStringList{QStringLiteral("As recorded")});
    EXPECT_EQ(cells[QStringLiteral("Unit")], QStringList{QStringLiteral("kA")});
    EXPECT_TRUE(cells[QStringLiteral("Time")].value(0).contains(QStringLiteral("ms")));
    // Every row the window's figures show, as they show it.
    for (const QString& line :
         window.panel<trivane::app::FiguresPanel>().figuresText().split(QLatin1Char('\n'))) {
        const QStringList row = line.split(QLatin1Char('\t'));
        if (!row.front().isEmpty()) {
            EXPECT_EQ(cells[row.front()], row.mid(1)) << row.front().toStdString();
        }
    }
    for (const char* name : {"3I0", "3I2", "NEMA LVUR", "IEEE PVUR"}) {
        EXPECT_EQ(cells.count(QString::fromLatin1(name)), 1U) << name;
    }
    EXPECT_TRUE(data->text().endsWith(window.record().eventText()));
    EXPECT_TRUE(data->html().contains(QStringLiteral("IEEE PVUR")));

    // The same through Export as text.
    desktop.savePath = QString::fromStdString(dir.path() + "/figures.txt");
    desktop.saveFilter = QStringLiteral("Figures at the cursor (*.txt)");
    window.panel<trivane::app::FigureActions>().exportTable();
    QFile saved(desktop.savePath);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), data->text());
}

TEST_F(RecordingPanes, OpenRecentListsTheRecordsOpenedNewestFirst) {
    const QString first = QString::fromStdString(writeFault("first"));
    const QString second = QString::fromStdString(writeFault("second"));
    commands->recordings.openRecording(first);
    commands->recordings.openRecording(second);
    commands->recordings.openRecording(first);
    EXPECT_EQ(desktop.memory.value(trivane::app::RecentRecords::kKey).toStringList(),
              QStringList({first, second}));
    // A record that cannot be read is not remembered.
    commands->recordings.openRecording(QString::fromStdString(dir.path() + "/missing.cfg"));
    EXPECT_EQ(commands->recordings.recent().paths().size(), 2);

    QMenu& menu = commands->recordings.recent().menu();
    emit menu.aboutToShow();
    const QList<QAction*> entries = menu.actions();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0]->data().toString(), first);
    const auto before = calculator->findChildren<RecordingWindow*>().size();
    entries[1]->trigger();
    EXPECT_EQ(calculator->findChildren<RecordingWindow*>().size(), before + 1);
    EXPECT_EQ(commands->recordings.recent().paths().front(), second);
}

// Print goes through the printer the window is given; here it counts.
class CountingPrinter final : public trivane::app::ViewPrinter {
public:
    bool print(QWidget& /*owner*/, const trivane::app::PagedReport& /*report*/,
               const QString& title) override {
        titles << title;
        return true;
    }
    QStringList titles;
};

TEST_F(RecordingPanes, PrintsThroughItsPrinterAndSavesAPdf) {
    RecordingWindow& window = open(writeFault());
    auto* output = window.findChild<trivane::app::ViewOutput*>();
    ASSERT_NE(output, nullptr);
    CountingPrinter printer;
    output->setPrinter(printer);
    window.findChild<QAction*>(QStringLiteral("printView"))->trigger();
    ASSERT_EQ(printer.titles.size(), 1);
    EXPECT_TRUE(printer.titles.front().endsWith(QStringLiteral("fault.cfg")));

    desktop.savePath = QString::fromStdString(dir.path() + "/view.pdf");
    window.findChild<QAction*>(QStringLiteral("savePdf"))->trigger();
    EXPECT_TRUE(desktop.messageBoxes.empty());
    QFile pdf(desktop.savePath);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
    // More than an empty page: the window's drawing is in it.
    EXPECT_GT(bytes.size(), 10000);
}

TEST_F(RecordingPanes, PrintSaysWhyWhereThePrintingModuleIsNotBesideTheProgram) {
    // The tests run from their own folder, where no printing module is.
    RecordingWindow& window = open(writeFault());
    window.findChild<QAction*>(QStringLiteral("printView"))->trigger();
    ASSERT_EQ(desktop.messageBoxes.size(), 1U);
    EXPECT_EQ(desktop.messageBoxes.front().caption, "Print");
    // What is missing, in words, and what works without it.
    const QString said = desktop.messageBoxes.front().text;
    EXPECT_TRUE(
        said.startsWith(QStringLiteral("Printing is not available: the program's printing "
                                       "module (trivane-printing) is not installed in ")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("Save as PDF works without it.")));
}

TEST(PrintingModule, IsBuiltBesideTheProgramWithItsEntryPoint) {
    QLibrary module(QStringLiteral(TRIVANE_PROGRAM_DIR "/plugins/trivane-printing"));
    EXPECT_NE(module.resolve("trivane_print_report"), nullptr)
        << module.errorString().toStdString();
}

}  // namespace

namespace {

TEST(TraceLines, BreakOnlyWhereTimeJumpsBetweenSegments) {
    const struct {
        const char* name;
        std::vector<double> seconds;
        std::size_t at;
        bool jumps;
    } rows[] = {
        {"even_steps", {0.000, 0.001, 0.002, 0.003}, 2, false},
        {"segments_meet", {0.000, 0.001, 3.281, 3.282}, 2, true},
        {"rate_falls_tenfold", {0.0000, 0.0001, 0.0011, 0.0021}, 2, false},
        {"rate_rises_tenfold", {0.000, 0.001, 0.0011, 0.0012}, 2, false},
        {"jump_at_the_second_sample", {0.000, 3.000, 3.001}, 1, true},
        {"jump_at_the_last_sample", {0.000, 0.001, 0.002, 5.0}, 3, true},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(trivane::app::timeJumpsBefore(row.seconds, row.at), row.jumps) << row.name;
    }
}

}  // namespace
