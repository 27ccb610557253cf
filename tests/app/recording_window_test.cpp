// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextDocument>
#include <QUrl>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/calculator/GUI.h"
#include "app/calculator_commands.h"
#include "app/diagram/phasor_diagram_view.h"
#include "app/diagram/phasor_diagram_window.h"
#include "app/recording/figure_actions.h"
#include "app/recording/figures_panel.h"
#include "app/recording/record_view.h"
#include "app/recording/recording_commands.h"
#include "app/recording/recording_window.h"
#include "app/recording/samples_panel.h"
#include "app/recording/trace_plot.h"
#include "app/results/result_commands.h"
#include "app/results/results_copy.h"
#include "calculator_with_records.h"
#include "engine/sequence_components.h"
#include "formats/window_table.h"
#include "platform/frame_placement.h"
#include "platform/result_format.h"
#include "record_writer.h"

// The recording window from the user's side: open a record through the
// File menu or a drop, read the figures at the cursor, send them to the
// calculator, export the table.

namespace {

using trivane::Phasor;
using trivane::app::PhasorDiagramView;
using trivane::app::RecordingCommands;
using trivane::app::RecordingWindow;
using trivane::app::TracePlot;
using trivane::comtrade::DataFormat;
using trivane::platform::formatTwoDecimals;
namespace rt = trivane::recording::testing;

// Currents after the fault, in kA; the voltage's phase A is the reference
// at 0 degrees, so these are also the angles the window must show.
const std::array<Phasor, 3> kFault{{{12.0, -80.0}, {1.5, -160.0}, {1.2, 95.0}}};

struct WrittenRecord {
    int revision = 2013;
    double currentScale = 1.0;  ///< multiplies every current
    double currentRatio = 0.0;  ///< primary/secondary of the currents; 0: 1:1
    bool amperes = false;       ///< the currents in A rather than kA
};

class RecordingWindowTest : public trivane::test::CalculatorWithRecords {
protected:
    void SetUp() override {
        CalculatorWithRecords::SetUp();
        calculator->show();
    }

    std::string writeFault(const WrittenRecord& how, const std::string& stem = "fault") {
        rt::FaultScenario scenario;
        scenario.seconds = 0.4;
        scenario.currentAfter = kFault;
        for (auto* set : {&scenario.currentBefore, &scenario.currentAfter}) {
            for (Phasor& p : *set) {
                p.magnitude *= how.currentScale;
            }
        }
        rt::WriterRecord record = rt::faultRecord(scenario, DataFormat::Binary32);
        if (how.currentRatio > 0.0) {
            for (std::size_t c = 3; c < 6; ++c) {
                record.analog[c].primary = how.currentRatio * 5.0;
                record.analog[c].secondary = 5.0;
            }
        }
        if (how.amperes) {
            for (std::size_t c = 3; c < 6; ++c) {
                record.analog[c].unit = "A";
            }
        }
        rt::WriterOptions options;
        options.revision = how.revision;
        options.rates = {{scenario.rate, record.values.size()}};
        return rt::writeRecord(dir.path(), stem, record, options);
    }

    RecordingCommands& recordings() { return commands->recordings; }

    QAction* openAction() {
        return calculator->findChild<QAction*>(QStringLiteral("OpenRecording1"));
    }

    std::vector<RecordingWindow*> recordingWindows() const {
        const auto found = calculator->findChildren<RecordingWindow*>();
        return {found.begin(), found.end()};
    }

    /// The window opened from `path` with its cursor `seconds` in.
    RecordingWindow& openAt(const std::string& path, double seconds) {
        RecordingWindow* window = openRecording(path);
        EXPECT_NE(window, nullptr);
        window->record().moveCursorTo(window->record().session().sampleNearest(seconds));
        return *window;
    }
};

TEST_F(RecordingWindowTest, FileMenuComesFirstWithOpenRecording) {
    const QList<QAction*> menus = calculator->MainMenu1->actions();
    ASSERT_FALSE(menus.isEmpty());
    EXPECT_EQ(menus.front()->text(), QStringLiteral("File"));
    ASSERT_NE(openAction(), nullptr);
    EXPECT_EQ(openAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
}

struct OpenCase {
    const char* name;
    const char* damage;   ///< "" a good record, "missing", or a line to put in the .cfg
    const char* message;  ///< what the message box must say; "" for none
};

class OpenThroughTheSeam : public RecordingWindowTest,
                           public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenThroughTheSeam, OpensOrSaysWhyAndLeavesTheCalculatorAsItWas) {
    const OpenCase& c = GetParam();
    std::string path = writeFault({});
    const std::string damage = c.damage;
    if (damage == "missing") {
        path = dir.path() + "/nothing.cfg";
    } else if (!damage.empty()) {
        // The line that counts the channels, made to promise more than follow.
        std::ifstream in(path);
        std::string station, counts, rest, line;
        std::getline(in, station);
        std::getline(in, counts);
        while (std::getline(in, line)) {
            rest += line + "\n";
        }
        in.close();
        std::ofstream(path) << station << "\n" << damage << "\n" << rest;
    }
    desktop.openPath = QString::fromStdString(path);
    openAction()->trigger();

    ASSERT_EQ(desktop.openDialogs.size(), 1U);
    EXPECT_TRUE(desktop.openDialogs[0].filters.contains(QStringLiteral("*.[cC][fF][gG]")));
    EXPECT_TRUE(desktop.openDialogs[0].filters.contains(QStringLiteral("*.[cC][fF][fF]")));
    if (std::string(c.message).empty()) {
        EXPECT_TRUE(desktop.messageBoxes.empty());
        ASSERT_EQ(recordingWindows().size(), 1U);
        EXPECT_TRUE(recordingWindows()[0]->isVisible());
        EXPECT_EQ(recordingWindows()[0]->windowTitle(), QStringLiteral("fault.cfg - Trivane"));
    } else {
        ASSERT_EQ(desktop.messageBoxes.size(), 1U);
        EXPECT_TRUE(desktop.messageBoxes[0].text.contains(QString::fromLatin1(c.message)))
            << desktop.messageBoxes[0].text.toStdString();
        EXPECT_EQ(desktop.messageBoxes[0].caption, QStringLiteral("Open Recording"));
        EXPECT_EQ(desktop.messageBoxes[0].owner, calculator.get());
        EXPECT_TRUE(recordingWindows().empty());
    }
    EXPECT_TRUE(calculator->isEnabled());
    EXPECT_TRUE(calculator->results_P->isHidden()) << "the calculator was not touched";
}

INSTANTIATE_TEST_SUITE_P(Records, OpenThroughTheSeam,
                         ::testing::Values(OpenCase{"good", "", ""},
                                           OpenCase{"damaged", "9,6A,3D", "fault.cfg:"},
                                           OpenCase{"missing", "missing", "nothing.cfg"}),
                         [](const auto& row) { return std::string(row.param.name); });

// 400 samples at 1 kHz last 400 ms, as the command line's report says too,
// not the 399 ms from the first sample to the last.
TEST_F(RecordingWindowTest, HeaderGivesTheDurationOfTheSamples) {
    RecordingWindow& window = openAt(writeFault({}), 0.0);
    const auto* header = window.findChild<QLabel*>(QStringLiteral("header"));
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->text().contains(QStringLiteral("400.000 ms, 400 samples")))
        << header->text().toStdString();
}

TEST_F(RecordingWindowTest, CancellingTheDialogOpensNothing) {
    openAction()->trigger();
    EXPECT_TRUE(desktop.messageBoxes.empty());
    EXPECT_TRUE(recordingWindows().empty());
}

QString row(const char* name, const Phasor& p) {
    return QStringLiteral("%1\t%2\t%3")
        .arg(QString::fromLatin1(name), formatTwoDecimals(p.magnitude),
             formatTwoDecimals(p.angleDegrees));
}

QString ratio(const char* name, double value) {
    return QStringLiteral("%1\t%2\t%3 %")
        .arg(QString::fromLatin1(name), formatTwoDecimals(value),
             formatTwoDecimals(trivane::toPercent(value)));
}

// Steady fault current from 0.3 s on: twenty offset time constants after the
// fault at 0.1 s and well past the window's length.
constexpr double kSteadyFault = 0.3;

TEST_F(RecordingWindowTest, FiguresAtTheCursorAreThePhasorsTheRecordWasMadeFrom) {
    RecordingWindow& window = openAt(writeFault({}), kSteadyFault);
    const QStringList rows =
        window.panel<trivane::app::FiguresPanel>().figuresText().split(QLatin1Char('\n'));
    const trivane::SequenceComponents expected =
        trivane::decompose(kFault[0], kFault[1], kFault[2]);
    const QStringList wanted = {
        QStringLiteral("\tMagnitude\tAngle (degrees)"),
        row("A", kFault[0]),
        row("B", kFault[1]),
        row("C", kFault[2]),
        row("I0", expected.zero),
        row("I1", expected.positive),
        row("I2", expected.negative),
        row("3I0", {3 * expected.zero.magnitude, expected.zero.angleDegrees}),
        row("3I2", {3 * expected.negative.magnitude, expected.negative.angleDegrees}),
        QStringLiteral("\tRatio\tPercent"),
    };
    ASSERT_GE(rows.size(), wanted.size() + 5);
    EXPECT_EQ(rows.mid(0, wanted.size()), wanted);
    ASSERT_TRUE(expected.unbalance);
    EXPECT_EQ(rows[wanted.size()], ratio("Unbalance", *expected.unbalance));
    // The meters' definitions, from the magnitudes (mean 4.9): PVUR is the
    // largest deviation, 12 - 4.9, over the mean.
    EXPECT_EQ(rows[wanted.size() + 4], ratio("IEEE PVUR", (12.0 - 4.9) / 4.9));

    // The plot under the waveforms names the components it draws.
    const auto* sequence = window.findChild<TracePlot*>(QStringLiteral("sequence"));
    ASSERT_NE(sequence, nullptr);
    QStringList labels;
    for (const trivane::app::Trace& trace : sequence->traces()) {
        labels << trace.label;
    }
    EXPECT_EQ(labels, QStringList({"|I0|", "|I1|", "|I2|", "unbalance"}));
}

// The diagram's caption of a phase, as the window shows numbers.
QString caption(char phase, const Phasor& p) {
    return QStringLiteral("%1 = %2\u2220%3\u00B0")
        .arg(QChar::fromLatin1(phase), formatTwoDecimals(p.magnitude),
             formatTwoDecimals(p.angleDegrees));
}

TEST_F(RecordingWindowTest, TheDiagramBesideTheFiguresFollowsTheCursor) {
    RecordingWindow& window = openAt(writeFault({}), kSteadyFault);
    const PhasorDiagramView& diagram = window.panel<trivane::app::FiguresPanel>().diagram();
    ASSERT_TRUE(diagram.isVisible());
    const QString during = QString::fromUtf8(diagram.svg());
    for (std::size_t p = 0; p < 3; ++p) {
        EXPECT_TRUE(during.contains(caption("ABC"[p], kFault[p])))
            << caption("ABC"[p], kFault[p]).toStdString();
    }
    EXPECT_TRUE(during.contains(QStringLiteral("reference channel")));
    EXPECT_TRUE(diagram.figuresText().contains(formatTwoDecimals(kFault[0].magnitude)));
    const QImage drawnDuring = diagram.picture();
    ASSERT_FALSE(drawnDuring.isNull()) << "the painter draws it";

    // Back before the fault, a whole window after the record's start: the
    // load currents the record began with.
    const std::array<Phasor, 3> before = rt::FaultScenario{}.currentBefore;
    window.record().moveCursorTo(window.record().session().sampleNearest(0.08));
    const QString load = QString::fromUtf8(diagram.svg());
    for (std::size_t p = 0; p < 3; ++p) {
        EXPECT_TRUE(load.contains(caption("ABC"[p], before[p])))
            << caption("ABC"[p], before[p]).toStdString();
    }
    EXPECT_FALSE(load.contains(caption('A', kFault[0])));
    EXPECT_NE(diagram.picture(), drawnDuring);

    // Before the first whole window there is nothing to draw, and it says so.
    window.record().moveCursorTo(0);
    EXPECT_TRUE(diagram.svg().isEmpty());
    EXPECT_TRUE(window.panel<trivane::app::FiguresPanel>().figuresText().isEmpty());
}

/// `text`, written with a point, as the windows show numbers: with the
/// user's decimal separator.
QString inUserLocale(const char* text) {
    return QString::fromUtf8(text).replace(QLatin1Char('.'), QLocale::system().decimalPoint());
}

struct SeparatorCase {
    const char* name;
    /// What a window beside the record's figures shows.
    QString (*shown)(RecordingWindow& window, trivane::app::CalculatorCommands& commands);
    const char* expected;  ///< a part of it, written with a point
};

void PrintTo(const SeparatorCase& c, std::ostream* out) {
    *out << c.name;
}

class OneDecimalSeparator : public RecordingWindowTest,
                            public ::testing::WithParamInterface<SeparatorCase> {};

// Also run where the separator is a comma (see CMakeLists.txt): a window
// whose table says 8,33 does not say 8.33 in the diagram or on an axis.
TEST_P(OneDecimalSeparator, WritesEveryNumberAsTheFiguresBesideIt) {
    RecordingWindow& window = openAt(writeFault({}), kSteadyFault);
    ASSERT_TRUE(window.panel<trivane::app::FiguresPanel>().figuresText().contains(
        inUserLocale("12.00\t-80.00")))
        << window.panel<trivane::app::FiguresPanel>().figuresText().toStdString();
    const QString shown = GetParam().shown(window, *commands);
    EXPECT_TRUE(shown.contains(inUserLocale(GetParam().expected))) << shown.toStdString();
}

QString labelText(const RecordingWindow& window, const char* name) {
    const auto* label = window.findChild<QLabel*>(QString::fromLatin1(name));
    return label != nullptr ? label->text() : QStringLiteral("no label ") + name;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, OneDecimalSeparator,
    ::testing::Values(SeparatorCase{"diagram_caption",
                                    [](RecordingWindow& w, trivane::app::CalculatorCommands&) {
                                        return QString::fromUtf8(
                                            w.panel<trivane::app::FiguresPanel>().diagram().svg());
                                    },
                                    "A = 12.00\u2220-80.00\u00B0"},
                      SeparatorCase{"cursor_time",
                                    [](RecordingWindow& w, trivane::app::CalculatorCommands&) {
                                        return labelText(w, "cursorText");
                                    },
                                    "Window ending at 300.000 ms"},
                      SeparatorCase{"record_duration",
                                    [](RecordingWindow& w, trivane::app::CalculatorCommands&) {
                                        return labelText(w, "header");
                                    },
                                    ".000 ms, 400 samples"},
                      SeparatorCase{"axis_tick",
                                    [](RecordingWindow&, trivane::app::CalculatorCommands&) {
                                        return trivane::app::axisTickText(-2.5, 0.5);
                                    },
                                    "-2.5"},
                      SeparatorCase{"calculators_diagram_window",
                                    [](RecordingWindow& w, trivane::app::CalculatorCommands& c) {
                                        w.panel<trivane::app::FigureActions>().useInCalculator();
                                        c.results.showPhasorDiagram();
                                        return QString::fromUtf8(
                                            c.results.phasorDiagramWindow()->svg());
                                    },
                                    "A = 12.00\u2220-80.00\u00B0"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(RecordingWindowTest, CopyGivesTheCursorsFiguresAsTheWindowShowsThem) {
    RecordingWindow& window = openAt(writeFault({}), kSteadyFault);
    QGuiApplication::clipboard()->clear();
    auto* copy = window.findChild<QPushButton*>(QStringLiteral("copy"));
    ASSERT_NE(copy, nullptr);
    QTest::mouseClick(copy, Qt::LeftButton);

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // Read back as a spreadsheet would: cells by row name.
    std::map<QString, QStringList> cells;
    for (const QString& line : data->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList row = line.split(QLatin1Char('\t'));
        cells[row.front()] = row.mid(1);
    }
    const trivane::SequenceComponents expected =
        trivane::decompose(kFault[0], kFault[1], kFault[2]);
    const std::pair<const char*, Phasor> phasors[] = {
        {"A", kFault[0]},      {"B", kFault[1]},          {"C", kFault[2]},
        {"I0", expected.zero}, {"I1", expected.positive}, {"I2", expected.negative}};
    for (const auto& [name, p] : phasors) {
        const QStringList got = cells[QString::fromLatin1(name)];
        ASSERT_EQ(got.size(), 2) << name;
        EXPECT_NEAR(got[0].toDouble(), p.magnitude, 0.005) << name;
        EXPECT_NEAR(got[1].toDouble(), p.angleDegrees, 0.005) << name;
    }
    ASSERT_TRUE(expected.unbalance);
    EXPECT_EQ(cells[QStringLiteral("Unbalance")],
              QStringList({formatTwoDecimals(*expected.unbalance),
                           formatTwoDecimals(trivane::toPercent(*expected.unbalance)) +
                               QStringLiteral(" %")}));

    // The figures as the window shows them, then what happened in the record.
    EXPECT_TRUE(data->text().contains(window.panel<trivane::app::FiguresPanel>().figuresText()))
        << data->text().toStdString();
    EXPECT_TRUE(data->text().endsWith(QStringLiteral("\n\n") + window.record().eventText()));
    ASSERT_TRUE(data->hasHtml());
    QTextDocument document;
    document.setHtml(data->html());
    EXPECT_TRUE(document.toPlainText().contains(QStringLiteral("I1")));
    EXPECT_TRUE(document.toPlainText().contains(formatTwoDecimals(expected.positive.magnitude)));

    // Nothing to copy before the first whole window.
    window.record().moveCursorTo(0);
    EXPECT_FALSE(copy->isEnabled());
}

TEST_F(RecordingWindowTest, KeysStepOneSampleAndWithShiftOneCycle) {
    RecordingWindow& window = openAt(writeFault({}), 0.2);
    const std::size_t start = window.record().session().cursor();
    QTest::keyClick(&window, Qt::Key_Right);
    EXPECT_EQ(window.record().session().cursor(), start + 1);
    QTest::keyClick(&window, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(window.record().session().cursor(), start + 21)
        << "20 samples per cycle at 1 kHz, 50 Hz";
    QTest::keyClick(&window, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(&window, Qt::Key_Left);
    EXPECT_EQ(window.record().session().cursor(), start);
}

// The window and its frame fit the screen's free area, here the headless
// screen of 800x600 (and 1280x1024 at two scales, see CMakeLists.txt); the
// buttons are in sight wherever the figures above them scroll to.
TEST_F(RecordingWindowTest, OpensWithinTheScreensAvailableArea) {
    RecordingWindow& window = openAt(writeFault({}), 0.2);
    ASSERT_NE(window.screen(), nullptr);
    const QRect available = window.screen()->availableGeometry();
    const QMargins frame = trivane::platform::kTypicalFrame;
    EXPECT_LE(window.width() + frame.left() + frame.right(), available.width())
        << "minimum width " << window.minimumSizeHint().width();
    EXPECT_LE(window.height() + frame.top() + frame.bottom(), available.height())
        << "minimum height " << window.minimumSizeHint().height();

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const char* name : {"useInCalculator", "copy", "export"}) {
        const auto* button = window.findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        const QRect onWindow(button->mapTo(&window, QPoint(0, 0)), button->size());
        EXPECT_TRUE(window.rect().contains(onWindow)) << name;
        EXPECT_EQ(button->visibleRegion().boundingRect(), button->rect()) << name;
    }
}

// At the size the window opens at, the diagram beside the plots keeps the
// window's own text size, and no text of it lies over another as the
// window's fonts draw them. Also run on a 1280x1024 screen at 96 and at
// 144 dpi (see CMakeLists.txt).
TEST_F(RecordingWindowTest, TheDiagramKeepsTheWindowsTextSizeAtTheSizeItOpensAt) {
    RecordingWindow& window = openAt(writeFault({}), kSteadyFault);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const PhasorDiagramView& diagram = window.panel<trivane::app::FiguresPanel>().diagram();
    const trivane::Drawing drawing = diagram.shownDrawing();
    ASSERT_FALSE(drawing.shapes.empty());
    const QRectF page = diagram.shownPage();
    const double scale = page.width() / drawing.width;
    const int windowText = QFontInfo(window.font()).pixelSize();

    std::vector<std::pair<QString, QRectF>> boxes;
    for (const trivane::Shape& shape : drawing.shapes) {
        const auto* text = std::get_if<trivane::TextShape>(&shape);
        if (text == nullptr) {
            continue;
        }
        const double pixels = text->size * scale;
        EXPECT_GE(pixels + 1e-9, windowText) << text->text;
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(qRound(pixels));
        font.setBold(text->bold);
        const QFontMetricsF metrics(font);
        const QString content = QString::fromStdString(text->text);
        const double width = metrics.horizontalAdvance(content);
        double left = page.left() + text->place.x * scale;
        if (text->place.anchor == trivane::Anchor::Middle) {
            left -= width / 2;
        } else if (text->place.anchor == trivane::Anchor::End) {
            left -= width;
        }
        const double baseline = page.top() + text->place.y * scale;
        boxes.emplace_back(content, QRectF(left, baseline - metrics.ascent(), width,
                                           metrics.ascent() + metrics.descent()));
    }
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            EXPECT_FALSE(boxes[i].second.intersects(boxes[j].second))
                << '"' << boxes[i].first.toStdString() << "\" overlaps \""
                << boxes[j].first.toStdString() << '"';
        }
    }

    ASSERT_NE(window.screen(), nullptr);
    const QRect available = window.screen()->availableGeometry();
    const QMargins frame = trivane::platform::kTypicalFrame;
    EXPECT_LE(window.width() + frame.left() + frame.right(), available.width());
    EXPECT_LE(window.height() + frame.top() + frame.bottom(), available.height());
}

TEST_F(RecordingWindowTest, HomeEndAndPagesMoveTheCursorAcrossTheRecord) {
    RecordingWindow& window = openAt(writeFault({}), 0.2);
    QTest::keyClick(&window, Qt::Key_Home);
    EXPECT_EQ(window.record().session().cursor(), 0U);
    QTest::keyClick(&window, Qt::Key_End);
    EXPECT_EQ(window.record().session().cursor(), window.record().session().samples().size() - 1);
    // The whole record is in view: a page back from the end is its start.
    QTest::keyClick(&window, Qt::Key_PageUp);
    EXPECT_EQ(window.record().session().cursor(), 0U);
    QTest::keyClick(&window, Qt::Key_PageDown);
    EXPECT_EQ(window.record().session().cursor(), window.record().session().samples().size() - 1);
}

// Two cursors measure: the time between them and each channel's change.
TEST_F(RecordingWindowTest, TheReferenceCursorGivesTimeAndSampleDifferences) {
    RecordingWindow& window = openAt(writeFault({}), 0.05);
    const auto& samples = window.record().session().samples();
    const std::size_t before = window.record().session().cursor();
    window.record().toggleReferenceCursor();
    window.record().moveCursorTo(before + 25);
    const auto* cursor = window.findChild<QLabel*>(QStringLiteral("cursorText"));
    EXPECT_TRUE(cursor->text().contains(QStringLiteral("\u0394t = 25.000 ms")))
        << cursor->text().toStdString();

    const QStringList rows =
        window.panel<trivane::app::SamplesPanel>().valuesText().split(QLatin1Char('\n'));
    ASSERT_EQ(rows.size(), 1 + static_cast<qsizetype>(samples.analog.size()));
    EXPECT_EQ(rows[0],
              QStringLiteral("Channel\tUnit\tAt the cursor\tAt the reference\tDifference"));
    for (std::size_t c = 0; c < samples.analog.size(); ++c) {
        const QStringList cells = rows[static_cast<qsizetype>(c) + 1].split(QLatin1Char('\t'));
        ASSERT_EQ(cells.size(), 5);
        EXPECT_NEAR(cells[2].toDouble(), samples.analog[c][before + 25], 1e-6 * 200);
        EXPECT_NEAR(cells[3].toDouble(), samples.analog[c][before], 1e-6 * 200);
        EXPECT_NEAR(cells[4].toDouble(), samples.analog[c][before + 25] - samples.analog[c][before],
                    1e-6 * 200);
    }

    window.record().moveCursorTo(before);
    window.record().toggleReferenceCursor();
    EXPECT_FALSE(cursor->text().contains(QStringLiteral("\u0394t")))
        << "toggled off where it stood";
    EXPECT_EQ(window.panel<trivane::app::SamplesPanel>().valuesText().split(QLatin1Char('\n'))[0],
              QStringLiteral("Channel\tUnit\tAt the cursor"));
}

TEST_F(RecordingWindowTest, UseInCalculatorFillsTheSixInputsAndCalculates) {
    RecordingWindow& window = openAt(writeFault({}), kSteadyFault);
    window.panel<trivane::app::FigureActions>().useInCalculator();
    EXPECT_TRUE(desktop.messageBoxes.empty());
    const std::array<double, 6> inputs = {
        calculator->mag1_E->GetValue(), calculator->phase1_E->GetValue(),
        calculator->mag2_E->GetValue(), calculator->phase2_E->GetValue(),
        calculator->mag3_E->GetValue(), calculator->phase3_E->GetValue()};
    for (std::size_t p = 0; p < 3; ++p) {
        EXPECT_NEAR(inputs[2 * p], kFault[p].magnitude, 1e-6) << "phase " << p;
        EXPECT_NEAR(inputs[2 * p + 1], kFault[p].angleDegrees, 1e-5) << "phase " << p;
    }
    ASSERT_TRUE(calculator->results_P->isVisible());
    const trivane::SequenceComponents expected =
        trivane::decompose(kFault[0], kFault[1], kFault[2]);
    EXPECT_EQ(calculator->zero_seq_mag_ST->text(), formatTwoDecimals(expected.zero.magnitude));
    EXPECT_EQ(calculator->pos_seq_mag_ST->text(), formatTwoDecimals(expected.positive.magnitude));
    EXPECT_EQ(calculator->neg_seq_mag_ST->text(), formatTwoDecimals(expected.negative.magnitude));
    ASSERT_TRUE(expected.unbalance);
    EXPECT_EQ(calculator->u_ST->text(), formatTwoDecimals(*expected.unbalance));
}

struct BoundsCase {
    const char* name;
    int revision;  ///< 1991 records carry no transformer ratios
    double ratio;  ///< of the currents; 0 none
    bool answerYes;
    bool secondaryUsed;
};

class BoundsOfTheInputs : public RecordingWindowTest,
                          public ::testing::WithParamInterface<BoundsCase> {};

// A 26 kA-class fault in amperes is beyond the inputs' 5000; the inputs would
// pull it to 5000 and give a plausible, wrong answer.
TEST_P(BoundsOfTheInputs, TellsTheUserAndChangesNothingUnlessSecondaryValuesAreTaken) {
    const BoundsCase& c = GetParam();
    WrittenRecord how;
    how.revision = c.revision;
    how.currentScale = 2200.0;  // 12 kA -> 26400 A in phase A
    how.currentRatio = c.ratio;
    how.amperes = true;
    RecordingWindow& window = openAt(writeFault(how), kSteadyFault);
    desktop.messageBoxAnswer = c.answerYes ? QMessageBox::Yes : QMessageBox::No;
    window.panel<trivane::app::FigureActions>().useInCalculator();

    const bool offered = c.ratio > 0.0;
    ASSERT_EQ(desktop.messageBoxes.size(), 1U);
    EXPECT_EQ(desktop.messageBoxes[0].buttons,
              offered ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
    const QString told = desktop.messageBoxes[0].text;
    // Written as the figures beside them are, not to the last binary digit.
    EXPECT_TRUE(told.contains(QStringLiteral("Phase A's magnitude 26400.00 lies")))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("0.00 to 5000.00"))) << told.toStdString();
    if (offered) {
        EXPECT_TRUE(told.contains(QStringLiteral("secondary values"))) << told.toStdString();
    }
    if (c.secondaryUsed) {
        EXPECT_NEAR(calculator->mag1_E->GetValue(), 26400.0 / c.ratio, 1e-6);
        EXPECT_TRUE(calculator->results_P->isVisible());
    } else {
        for (TZemSpinEdit* input :
             {calculator->mag1_E, calculator->phase1_E, calculator->mag2_E, calculator->phase2_E,
              calculator->mag3_E, calculator->phase3_E}) {
            EXPECT_EQ(input->GetValue(), 0.0) << input->objectName().toStdString();
        }
        EXPECT_TRUE(calculator->results_P->isHidden());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoundsOfTheInputs,
    ::testing::Values(BoundsCase{"no_ratios_told", 1991, 0.0, false, false},
                      BoundsCase{"secondary_offered_and_declined", 2013, 1200.0, false, false},
                      BoundsCase{"secondary_offered_and_taken", 2013, 1200.0, true, true}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(RecordingWindowTest, ARecordDroppedOnTheCalculatorOpens) {
    const QString path = QString::fromStdString(writeFault({}, "DROPPED"));
    // The writer names it .cfg; recorders also write .CFG.
    const QString upper = QString(path).replace(QStringLiteral(".cfg"), QStringLiteral(".CFG"));
    ASSERT_TRUE(QFile::rename(path, upper));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(upper)});
    const QPoint at = calculator->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(calculator.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(calculator.get(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    QTRY_COMPARE(recordingWindows().size(), std::size_t{1});
    EXPECT_TRUE(desktop.messageBoxes.empty());

    QMimeData other;
    other.setUrls({QUrl::fromLocalFile(dir.path().c_str() + QStringLiteral("/notes.txt"))});
    QDragEnterEvent refused(at, Qt::CopyAction, &other, Qt::LeftButton, Qt::NoModifier);
    refused.ignore();
    QApplication::sendEvent(calculator.get(), &refused);
    EXPECT_FALSE(refused.isAccepted()) << "only records are taken";
}

TEST_F(RecordingWindowTest, ExportWritesTheTableAsTheLibraryWritesIt) {
    const std::string path = writeFault({});
    RecordingWindow& window = openAt(path, kSteadyFault);
    window.record().chooseFilter(trivane::recording::PhasorFilter::Cosine);
    desktop.savePath = QString::fromStdString(dir.path() + "/table.csv");
    window.panel<trivane::app::FigureActions>().exportTable();
    ASSERT_EQ(desktop.saves.size(), 1U);
    EXPECT_TRUE(desktop.saves[0].suggestedPath.endsWith(QStringLiteral("fault.csv")));
    EXPECT_TRUE(desktop.messageBoxes.empty());

    // The same record and settings through the streaming analysis.
    const auto source = trivane::comtrade::openRecord(path);
    trivane::recording::EstimateSettings settings;
    settings.filter = trivane::recording::PhasorFilter::Cosine;
    const trivane::recording::EstimateRun analysis(source, settings);
    const trivane::recording::WindowRows rows(trivane::RowFormat::Csv, analysis, 2);
    std::string expected;
    rows.appendHeader(expected);
    analysis.run([&](const trivane::recording::GroupWindow& w) { rows.appendRow(expected, w); });
    QFile written(desktop.savePath);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().toStdString(), expected);
    // 0.4 s at 50 Hz, a window per cycle from the first whole one of the
    // cosine filter (a cycle and a quarter: one fewer than full-cycle's 20),
    // for two groups: the export took the window's filter.
    EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 1 + 2 * 19);
}

// A record whose samples read a sine's RMS value at its peak: the switch
// multiplies them by √2, and the figures are the currents the record holds.
TEST_F(RecordingWindowTest, PeaksReadRmsSwitchGivesTheRecordedCurrents) {
    rt::Scene scene;
    scene.peaksReadRms = true;
    RecordingWindow& window = openAt(rt::writeScene(dir.path(), scene), 0.2);
    const auto figure = [&](int row) {
        return window.panel<trivane::app::FiguresPanel>()
            .figuresText()
            .split(QLatin1Char('\n'))
            .value(row);
    };
    EXPECT_EQ(figure(1), row("A", {100.0 / std::sqrt(2.0), 0.0})) << "as recorded";
    auto* rmsScaled = window.findChild<QCheckBox*>(QStringLiteral("rmsScaled"));
    ASSERT_NE(rmsScaled, nullptr);
    rmsScaled->setChecked(true);
    EXPECT_TRUE(window.record().session().rmsScaled());
    EXPECT_EQ(figure(1), row("A", {100.0, 0.0}));
    EXPECT_EQ(figure(2), row("B", {100.0, -120.0}));
    EXPECT_EQ(figure(5), row("I1", {250.0 / 3, 0.0}));
    EXPECT_TRUE(desktop.messageBoxes.empty());
}

// A data file cut short opens with what it holds; the header says where and
// why it stops, and the export writes the windows before the break.
TEST_F(RecordingWindowTest, CutDataFileShowsAndWritesWhatItHolds) {
    const std::string path = writeFault({});
    const std::string data = dir.path() + "/fault.dat";
    const std::uintmax_t sampleBytes = 8 + 6 * 4 + 2;
    std::filesystem::resize_file(data, 200 * sampleBytes + 5);
    RecordingWindow* window = openRecording(path);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(desktop.messageBoxes.empty());
    EXPECT_EQ(window->record().session().samples().size(), 200U);
    const auto* header = window->findChild<QLabel*>(QStringLiteral("header"));
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->text().contains(
        QStringLiteral("sample 201: the data ends after 200 of the 400 samples")))
        << header->text().toStdString();
    window->record().moveCursorTo(window->record().session().sampleNearest(0.15));
    EXPECT_FALSE(window->panel<trivane::app::FiguresPanel>().figuresText().isEmpty());

    desktop.savePath = QString::fromStdString(dir.path() + "/table.csv");
    window->panel<trivane::app::FigureActions>().exportTable();
    QFile written(desktop.savePath);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString::fromUtf8(written.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A window per cycle from 0.019 s up to the last sample, 0.199 s: ten,
    // for two groups.
    EXPECT_EQ(lines.size(), 1 + 2 * 10);
    EXPECT_TRUE(lines.back().startsWith(QStringLiteral("0.199000,I,")))
        << lines.back().toStdString();
    ASSERT_EQ(desktop.messageBoxes.size(), 1U);
    EXPECT_TRUE(desktop.messageBoxes[0].text.contains(QStringLiteral("breaks off")))
        << desktop.messageBoxes[0].text.toStdString();
}

}  // namespace
