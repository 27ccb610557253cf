// SPDX-License-Identifier: GPL-3.0-or-later
// The recording window's layout as a user on a small screen meets it: a
// record of many groups opens inside the screen, every pane's plot area
// lies under the one time axis to the pixel, the axis is labelled at every
// zoom, panes are dragged taller or shorter and the column scrolls, and the
// texts beside the diagram take the room they are given, kept for the next
// record.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTabWidget>
#include <QTest>
#include <ostream>
#include <string>
#include <vector>

#include "app/recording/pane_column.h"
#include "app/recording/record_view.h"
#include "app/recording/recording_window.h"
#include "app/recording/status_plot.h"
#include "app/recording/time_axis.h"
#include "app/recording/time_view.h"
#include "app/recording/trace_plot.h"
#include "calculator_with_records.h"
#include "platform/frame_placement.h"
#include "record_writer.h"

namespace {

using trivane::app::PaneColumn;
using trivane::app::RecordingWindow;
using trivane::app::StatusPlot;
using trivane::app::TimePlot;
namespace rt = trivane::recording::testing;

/// A bay recorder's record: `feeders` feeders, each with its voltages and
/// currents (two groups), and `status` status channels that each change.
rt::WriterRecord feederRecord(int feeders, int status) {
    rt::WaveScenario s;
    s.seconds = 0.3;
    for (int f = 1; f <= feeders; ++f) {
        const std::string prefix = "L" + std::to_string(f) + " ";
        s.groups.push_back({prefix, true, {{{{63.5, 0.0}, {63.5, -120.0}, {63.5, 120.0}}}}});
        s.groups.push_back({prefix, false, {{{{1.0, -30.0}, {1.0, -150.0}, {1.0, 90.0}}}}});
    }
    for (int k = 0; k < status; ++k) {
        s.status.push_back("TRIP " + std::to_string(k + 1));
        s.toggles.push_back({static_cast<std::size_t>(100 + 10 * k)});
    }
    return rt::waveRecord(s, trivane::comtrade::DataFormat::Binary);
}

class RecordingLayout : public trivane::test::CalculatorWithRecords {
protected:
    RecordingWindow& open(int feeders, int status, const std::string& stem = "bay") {
        rt::WriterRecord record = feederRecord(feeders, status);
        rt::WriterOptions options;
        options.format = trivane::comtrade::DataFormat::Binary;
        options.rates = {{1000.0, record.values.size()}};
        RecordingWindow* window = openRecording(rt::writeRecord(dir.path(), stem, record, options));
        EXPECT_NE(window, nullptr);
        EXPECT_TRUE(desktop.messageBoxes.empty());
        return *window;
    }
};

/// Where `plot`'s area begins and ends across the window, in its pixels.
std::pair<int, int> acrossWindow(const TimePlot& plot) {
    const QRect area = plot.plotArea();
    const QWidget* window = plot.window();
    return {plot.mapTo(window, area.topLeft()).x(), plot.mapTo(window, area.topRight()).x()};
}

void expectWithinScreen(RecordingWindow& window, const char* what) {
    ASSERT_NE(window.screen(), nullptr);
    const QRect available = window.screen()->availableGeometry();
    const QMargins frame = trivane::platform::kTypicalFrame;
    const QSize room(available.width() - frame.left() - frame.right(),
                     available.height() - frame.top() - frame.bottom());
    EXPECT_LE(window.width(), room.width()) << what;
    EXPECT_LE(window.height(), room.height()) << what;
    // And no layout floor that keeps the user from making it fit.
    const QSize least = window.minimumSizeHint().expandedTo(window.minimumSize());
    EXPECT_LE(least.width(), room.width()) << what << ": minimum width";
    EXPECT_LE(least.height(), room.height()) << what << ": minimum height";
}

// Also run on a 1280x1024 screen at 96 and at 144 dpi (see CMakeLists.txt).
TEST_F(RecordingLayout, ARecordOfSixteenGroupsOpensWithinTheScreenWithItsAxisLabelled) {
    RecordingWindow& window = open(8, 6);
    ASSERT_EQ(window.record().session().groups().size(), 16U);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    expectWithinScreen(window, "sixteen groups");

    const PaneColumn& column = window.panes();
    // Sixteen waveforms, the sequence components, the frequency and the
    // status channels.
    EXPECT_EQ(column.panes().size(), 19U);
    EXPECT_GT(column.verticalScrollBar()->maximum(), 0) << "more panes than fit scroll";
    EXPECT_TRUE(column.axis().isVisible());
    const QRect axisInWindow(column.axis().mapTo(&window, QPoint(0, 0)), column.axis().size());
    EXPECT_TRUE(window.rect().contains(axisInWindow)) << "the axis stays in sight";
    const QStringList ticks = column.axis().tickTexts();
    ASSERT_GE(ticks.size(), 3) << ticks.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(ticks.front(), QStringLiteral("0"));
    EXPECT_NE(ticks.back(), QStringLiteral("0"));
}

// The records from outside and the project's samples, each as it is: none
// may ask for more than the screen has.
TEST_F(RecordingLayout, EveryRecordAtHandOpensWithinTheScreen) {
    QStringList records;
    for (const char* folder : {TRIVANE_SAMPLE_RECORDS, TRIVANE_OTHER_RECORDS}) {
        const QDir folderFiles(QString::fromUtf8(folder));
        for (const QString& name : folderFiles.entryList(
                 {QStringLiteral("*.cfg"), QStringLiteral("*.cff")}, QDir::Files)) {
            records << folderFiles.filePath(name);
        }
    }
    if (records.isEmpty()) {
        GTEST_SKIP() << "no records at hand";
    }
    int opened = 0;
    for (const QString& path : records) {
        RecordingWindow* window = commands->recordings.openRecording(path);
        if (window == nullptr) {
            continue;  // said why in a message box; this test is of layout
        }
        ++opened;
        expectWithinScreen(*window, path.toUtf8().constData());
        window->close();
    }
    EXPECT_GT(opened, 0);
}

struct AlignmentCase {
    const char* name;
    int feeders;
    int status;
    bool statusScrolls;  ///< the status pane made short enough to scroll
};

void PrintTo(const AlignmentCase& c, std::ostream* out) {
    *out << c.name;
}

class PanesLineUp : public RecordingLayout, public ::testing::WithParamInterface<AlignmentCase> {};

// A scroll bar in the column or in the status pane takes no pixel from any
// plot area: cursors and edges line up across the panes and the axis.
TEST_P(PanesLineUp, EveryPlotAreaLiesUnderTheTimeAxisToThePixel) {
    const AlignmentCase& c = GetParam();
    RecordingWindow& window = open(c.feeders, c.status);
    window.resize(1000, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* status = window.findChild<StatusPlot*>(QStringLiteral("status"));
    ASSERT_NE(status, nullptr);
    if (c.statusScrolls) {
        const_cast<PaneColumn&>(window.panes()).setPaneHeight(status, 0);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(status->findChild<QScrollBar*>(QStringLiteral("statusScroll"))->isVisible(),
              c.statusScrolls);

    const auto axis = acrossWindow(window.panes().axis());
    int checked = 0;
    for (QWidget* pane : window.panes().panes()) {
        const auto* plot = qobject_cast<const TimePlot*>(pane);
        ASSERT_NE(plot, nullptr) << pane->objectName().toStdString();
        EXPECT_EQ(acrossWindow(*plot), axis) << pane->objectName().toStdString();
        ++checked;
    }
    // The waveforms, the sequence components and the frequency.
    EXPECT_EQ(checked, 2 * c.feeders + 3);
}

INSTANTIATE_TEST_SUITE_P(Columns, PanesLineUp,
                         ::testing::Values(AlignmentCase{"few_panes_status_whole", 1, 3, false},
                                           AlignmentCase{"few_panes_status_scrolled", 1, 12, true},
                                           AlignmentCase{"column_scrolled_status_scrolled", 8, 12,
                                                         true}),
                         [](const auto& row) { return std::string(row.param.name); });

struct ZoomCase {
    const char* name;
    double spanSeconds;  ///< of the stretch in view, from 0.1 s on
    int width;           ///< of the plot area, in pixels
};

void PrintTo(const ZoomCase& c, std::ostream* out) {
    *out << c.name;
}

class AxisAtEveryZoom : public RecordingLayout, public ::testing::WithParamInterface<ZoomCase> {};

// At any zoom and width the axis says where it is: two labels at the least,
// each different, none over its neighbour.
TEST_P(AxisAtEveryZoom, LabelsAtLeastTwoTicksThatDoNotTouch) {
    const ZoomCase& c = GetParam();
    RecordingWindow& window = open(1, 0);
    trivane::app::TimeView& time = window.record().time();
    time.setRange(0.1, 0.1 + c.spanSeconds);
    const QFontMetrics metrics = window.panes().axis().fontMetrics();
    const trivane::AxisTicks ticks = trivane::app::timeTicks(time, c.width, metrics);
    ASSERT_GE(ticks.values.size(), 2U);
    const double pixelsPerTick = ticks.step * c.width / ((time.end() - time.start()) * 1000.0);
    QStringList texts;
    for (const double ms : ticks.values) {
        const QString text = trivane::app::axisTickText(ms, ticks.step);
        EXPECT_FALSE(texts.contains(text)) << text.toStdString();
        EXPECT_LT(metrics.horizontalAdvance(text), pixelsPerTick) << text.toStdString();
        texts << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Spans, AxisAtEveryZoom,
                         ::testing::Values(ZoomCase{"whole_record_narrow", 0.2, 150},
                                           ZoomCase{"whole_record_wide", 0.2, 1200},
                                           ZoomCase{"one_cycle", 0.02, 300},
                                           ZoomCase{"one_millisecond", 1e-3, 300},
                                           ZoomCase{"narrowest", 1e-5, 500}),
                         [](const auto& row) { return std::string(row.param.name); });

void drag(QWidget& handle, int dy) {
    const QPoint from = handle.rect().center();
    const QPoint to = from + QPoint(0, dy);
    QMouseEvent press(QEvent::MouseButtonPress, from, handle.mapToGlobal(from), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&handle, &press);
    QMouseEvent move(QEvent::MouseMove, to, handle.mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&handle, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, handle.mapToGlobal(to), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&handle, &release);
}

TEST_F(RecordingLayout, APaneIsDraggedTallerOrShorterByTheGripUnderIt) {
    RecordingWindow& window = open(2, 0);
    window.resize(1000, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const PaneColumn& column = window.panes();
    auto* first = window.findChild<QWidget*>(QStringLiteral("waveform0"));
    auto* second = window.findChild<QWidget*>(QStringLiteral("waveform1"));
    auto* grip = window.findChild<QWidget*>(QStringLiteral("waveform0Grip"));
    ASSERT_NE(grip, nullptr);
    const int firstBefore = first->height();
    const int secondBefore = second->height();

    drag(*grip, 150);
    EXPECT_EQ(first->height(), firstBefore + 150);
    EXPECT_EQ(second->height(), secondBefore) << "the others keep their height";
    EXPECT_GT(column.verticalScrollBar()->maximum(), 0) << "taller than the column: it scrolls";

    drag(*grip, -2000);
    EXPECT_EQ(first->height(), first->minimumSizeHint().height());
    // Small enough that many panes fit, tall enough for a scale.
    EXPECT_LE(first->height(), first->fontMetrics().lineSpacing() * 6);
    EXPECT_GE(qobject_cast<trivane::app::TracePlot*>(first)->valueTickTexts().size(), 2);
}

// The keys that move the cursor reach it from the pane in focus, though the
// panes lie in a column that scrolls; Down scrolls that column.
TEST_F(RecordingLayout, KeysOnAPaneMoveTheCursorWhereThePanesScroll) {
    RecordingWindow& window = open(8, 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* pane = window.findChild<QWidget*>(QStringLiteral("waveform0"));
    const trivane::recording::RecordingSession& session = window.record().session();
    const std::size_t start = session.cursor();
    QTest::keyClick(pane, Qt::Key_Right);
    EXPECT_EQ(session.cursor(), start + 1);
    QTest::keyClick(pane, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(session.cursor(), start + 1 - 20) << "a cycle back at 1 kHz and 50 Hz";
    QTest::keyClick(pane, Qt::Key_End);
    EXPECT_EQ(session.cursor(), session.samples().size() - 1);
    QTest::keyClick(pane, Qt::Key_PageUp);
    EXPECT_EQ(session.cursor(), 0U) << "the whole record is in view";
    const QScrollBar* scroll = window.panes().verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 0);
    QTest::keyClick(pane, Qt::Key_Down);
    EXPECT_GT(scroll->value(), 0);
}

TEST_F(RecordingLayout, TheTextsTakeTheRoomTheyAreGivenAndKeepItForTheNextRecord) {
    RecordingWindow& window = open(1, 2);
    window.resize(1100, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* texts = window.findChild<QSplitter*>(QStringLiteral("diagramAndTexts"));
    ASSERT_NE(texts, nullptr);
    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("texts"));
    const int before = tabs->height();

    drag(*texts->handle(1), -250);
    const int given = tabs->height();
    EXPECT_GE(given, before + 200);
    // Taller than the strip of eleven lines the texts were once held to.
    EXPECT_GT(given, tabs->fontMetrics().lineSpacing() * 11);

    RecordingWindow& next = open(1, 2, "next");
    next.resize(1100, 900);
    next.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&next));
    EXPECT_EQ(next.findChild<QTabWidget*>(QStringLiteral("texts"))->height(), given);
}

}  // namespace
