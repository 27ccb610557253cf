// SPDX-License-Identifier: GPL-3.0-or-later
// The recording window's two moments that a user waits for, on Qt's
// offscreen platform (see bench/recording_window.sh):
//
//   recording_window_bench FILE.cfg|FILE.cff ...
//
// For each record: opening it until the window's first frame is drawn, and
// moving the cursor by one cycle until the whole window is drawn again (an
// upper bound: the screen only redraws what changed); the median and the
// slowest of 20 runs each, in milliseconds. The step is also given in CPU
// time of the whole process, which a busy machine does not inflate as it
// does the wall-clock time. Then the same step with the R-X diagram's tab
// shown, until the R-X panel is drawn again: the loops at the cursor, the
// picture laid out and painted (CPU time). Every station has a zone
// remembered, and the line is entered before, so that the panel draws what
// a user's would: the ground loops too.
#include <QApplication>
#include <QStringList>
#include <QTabWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include "app/calculator/GUI.h"
#include "app/calculator_commands.h"
#include "app/recording/record_view.h"
#include "app/recording/recording_commands.h"
#include "app/recording/recording_window.h"
#include "app/recording/rx_panel.h"
#include "platform/desktop.h"

namespace {

constexpr int kRuns = 20;

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double cpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return (values[(values.size() - 1) / 2] + values[values.size() / 2]) / 2;
}

// Failures are printed, not shown: a box would wait for a user.
class PrintingDesktop final : public trivane::platform::Desktop {
public:
    QMessageBox::StandardButton messageBox(QWidget*, const QString& text, const QString& caption,
                                           QMessageBox::Icon,
                                           QMessageBox::StandardButtons) override {
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
        return QMessageBox::No;
    }
    bool openWithViewer(QWidget*, const QString&) override { return false; }
    QString openFileName(QWidget*, const QString&, const QString&) override { return {}; }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&,
                         QString&) override {
        return {};
    }
    // Remembers nothing, so that every run opens as the first did; but a
    // mho zone for every station, which only the R-X panel reads.
    QVariant remembered(const QString& key) const override {
        if (key.startsWith(QLatin1String("distance/")) && key.endsWith(QLatin1String("/zones"))) {
            return QStringList{QStringLiteral("Z1\tboth\tmho\t8\t80\t\t\t")};
        }
        return {};
    }
    void remember(const QString&, const QVariant&) override {}
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    PrintingDesktop desktop;
    TGUI_F calculator(nullptr, false);
    calculator.setDesktop(desktop);
    trivane::app::RecordingCommands& recordings =
        trivane::app::installCalculatorCommands(calculator).recordings;
    calculator.show();

    std::printf("%-40s %14s %14s %14s %14s %14s %14s %14s %14s\n", "record", "open median",
                "open max", "cycle median", "cycle max", "cycle CPU med", "cycle CPU max",
                "R-X CPU med", "R-X CPU max");
    for (int a = 1; a < argc; ++a) {
        std::vector<double> opens;
        std::vector<double> steps;
        std::vector<double> stepsCpu;
        std::vector<double> rxCpu;
        for (int run = 0; run < kRuns; ++run) {
            const auto start = Clock::now();
            trivane::app::RecordingWindow* window =
                recordings.openRecording(QString::fromLocal8Bit(argv[a]));
            if (window == nullptr) {
                return 1;
            }
            // grab() draws every widget of the window, as its first frame does.
            (void)window->grab();
            opens.push_back(millisecondsSince(start));

            window->record().moveCursorToTime(0.05);
            (void)window->grab();
            const auto step = Clock::now();
            const double stepCpu = cpuMilliseconds();
            window->record().stepCursor(1, true);
            (void)window->grab();
            stepsCpu.push_back(cpuMilliseconds() - stepCpu);
            steps.push_back(millisecondsSince(step));

            // The line entered and the R-X tab shown (the record followed
            // once more, not timed), then one cycle on until the panel is
            // drawn again.
            window->record().setLine(
                trivane::analysis::LineModel{{1.7, 9.8}, {7.8, 29.0}, 50.0, "km"}, std::nullopt);
            auto& rx = window->panel<trivane::app::RxPanel>();
            window->findChild<QTabWidget*>(QStringLiteral("texts"))->setCurrentWidget(&rx);
            (void)window->grab();
            const double rxStart = cpuMilliseconds();
            window->record().stepCursor(1, true);
            (void)rx.grab();
            rxCpu.push_back(cpuMilliseconds() - rxStart);
            window->close();  // deletes itself on close
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        std::printf(
            "%-40s %11.2f ms %11.2f ms %11.2f ms %11.2f ms %11.2f ms %11.2f ms %11.2f ms %11.2f "
            "ms\n",
            QString::fromLocal8Bit(argv[a]).section(QLatin1Char('/'), -1).toLocal8Bit().constData(),
            median(opens), *std::max_element(opens.begin(), opens.end()), median(steps),
            *std::max_element(steps.begin(), steps.end()), median(stepsCpu),
            *std::max_element(stepsCpu.begin(), stepsCpu.end()), median(rxCpu),
            *std::max_element(rxCpu.begin(), rxCpu.end()));
    }
    return 0;
}
