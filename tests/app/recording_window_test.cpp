// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <array>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>

#include "app/GUI.h"
#include "app/recording/recording_commands.h"
#include "app/recording/recording_window.h"
#include "engine/sequence_components.h"
#include "platform/result_format.h"
#include "record_writer.h"
#include "recording/window_table.h"
#include "temp_dir.h"
#include "tests/support/recording_desktop.h"

// The recording window from the user's side: open a record through the
// File menu or a drop, read the figures at the cursor, send them to the
// calculator, export the table.

namespace {

using trivane::Phasor;
using trivane::app::RecordingCommands;
using trivane::app::RecordingWindow;
using trivane::platform::formatTwoDecimals;
using trivane::recording::DataFormat;
namespace rt = trivane::recording::testing;

// Currents after the fault, in kA; the voltage's phase A is the reference
// at 0 degrees, so these are also the angles the window must show.
const std::array<Phasor, 3> kFault{{{12.0, -80.0}, {1.5, -160.0}, {1.2, 95.0}}};

struct WrittenRecord {
    int revision = 2013;
    double currentScale = 1.0;  ///< multiplies every current
    double currentRatio = 0.0;  ///< primary/secondary of the currents; 0: 1:1
};

class RecordingWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        calculator = std::make_unique<TGUI_F>(nullptr, false);
        calculator->setDesktop(desktop);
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
        rt::WriterOptions options;
        options.revision = how.revision;
        options.rates = {{scenario.rate, record.values.size()}};
        return rt::writeRecord(dir.path(), stem, record, options);
    }

    RecordingCommands& commands() { return *RecordingCommands::of(*calculator); }

    QAction* openAction() {
        return calculator->findChild<QAction*>(QStringLiteral("OpenRecording1"));
    }

    std::vector<RecordingWindow*> recordingWindows() const {
        const auto found = calculator->findChildren<RecordingWindow*>();
        return {found.begin(), found.end()};
    }

    /// The window opened from `path` with its cursor `seconds` in.
    RecordingWindow& openAt(const std::string& path, double seconds) {
        RecordingWindow* window = commands().openRecording(QString::fromStdString(path));
        EXPECT_NE(window, nullptr);
        window->moveCursorTo(window->session().sampleNearest(seconds));
        return *window;
    }

    trivane::test::RecordingDesktop desktop;
    std::unique_ptr<TGUI_F> calculator;
    rt::TempDir dir;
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
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordingWindowTest, CancellingTheDialogOpensNothing) {
    openAction()->trigger();
    EXPECT_TRUE(desktop.messageBoxes.empty());
    EXPECT_TRUE(recordingWindows().empty());
}

// Steady fault current from 0.3 s on: twenty offset time constants after the
// fault at 0.1 s and well past the window's length.
constexpr double kSteadyFault = 0.3;

TEST_F(RecordingWindowTest, FiguresAtTheCursorAreThePhasorsTheRecordWasMadeFrom) {
    RecordingWindow& window = openAt(writeFault({}), kSteadyFault);
    const QStringList rows = window.figuresText().split(QLatin1Char('\n'));
    ASSERT_GE(rows.size(), 7);
    const trivane::SequenceComponents expected =
        trivane::decompose(kFault[0], kFault[1], kFault[2]);
    const Phasor wanted[] = {kFault[0],     kFault[1],         kFault[2],
                             expected.zero, expected.positive, expected.negative};
    const char* names[] = {"A", "B", "C", "I0", "I1", "I2"};
    for (int r = 0; r < 6; ++r) {
        EXPECT_EQ(rows[r],
                  QStringLiteral("%1\t%2\t%3")
                      .arg(QString::fromLatin1(names[r]), formatTwoDecimals(wanted[r].magnitude),
                           formatTwoDecimals(wanted[r].angleDegrees)));
    }
    EXPECT_EQ(rows[6], QStringLiteral("3I0\t%1\t%2")
                           .arg(formatTwoDecimals(3 * expected.zero.magnitude),
                                formatTwoDecimals(expected.zero.angleDegrees)));
}

TEST_F(RecordingWindowTest, KeysStepOneSampleAndWithShiftOneCycle) {
    RecordingWindow& window = openAt(writeFault({}), 0.2);
    const std::size_t start = window.session().cursor();
    QTest::keyClick(&window, Qt::Key_Right);
    EXPECT_EQ(window.session().cursor(), start + 1);
    QTest::keyClick(&window, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(window.session().cursor(), start + 21) << "20 samples per cycle at 1 kHz, 50 Hz";
    QTest::keyClick(&window, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(&window, Qt::Key_Left);
    EXPECT_EQ(window.session().cursor(), start);
}

TEST_F(RecordingWindowTest, UseInCalculatorFillsTheSixInputsAndCalculates) {
    RecordingWindow& window = openAt(writeFault({}), kSteadyFault);
    window.useInCalculator();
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
    how.currentScale = 2200.0;  // 12 kA -> 26400 in phase A
    how.currentRatio = c.ratio;
    RecordingWindow& window = openAt(writeFault(how), kSteadyFault);
    desktop.messageBoxAnswer = c.answerYes ? QMessageBox::Yes : QMessageBox::No;
    window.useInCalculator();

    const bool offered = c.ratio > 0.0;
    ASSERT_EQ(desktop.messageBoxes.size(), 1U);
    EXPECT_EQ(desktop.messageBoxes[0].buttons,
              offered ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
    const QString told = desktop.messageBoxes[0].text;
    EXPECT_TRUE(told.contains(QStringLiteral("Phase A magnitude 26400"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("0 to 5000"))) << told.toStdString();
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
    [](const auto& info) { return std::string(info.param.name); });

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
    window.chooseFilter(trivane::recording::PhasorFilter::Cosine);
    desktop.savePath = QString::fromStdString(dir.path() + "/table.csv");
    window.exportTable();
    ASSERT_EQ(desktop.saves.size(), 1U);
    EXPECT_TRUE(desktop.saves[0].suggestedPath.endsWith(QStringLiteral("fault.csv")));
    EXPECT_TRUE(desktop.messageBoxes.empty());

    // The same record and settings through the streaming analysis.
    const auto source = trivane::recording::openRecord(path);
    trivane::recording::AnalysisSettings settings;
    settings.filter = trivane::recording::PhasorFilter::Cosine;
    const trivane::recording::RecordingAnalysis analysis(source, settings);
    std::string expected = trivane::recording::windowCsvHeader();
    analysis.run([&](const trivane::recording::GroupWindow& w) {
        trivane::recording::appendWindowCsvRow(expected, w, analysis.groups(), 2);
    });
    QFile written(desktop.savePath);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().toStdString(), expected);
    // 0.4 s at 50 Hz, a window per cycle from the first whole one of the
    // cosine filter (a cycle and a quarter: one fewer than full-cycle's 20),
    // for two groups: the export took the window's filter.
    EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 1 + 2 * 19);
}

}  // namespace
