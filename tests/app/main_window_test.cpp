// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QRect>
#include <QTest>
#include <array>
#include <cstddef>
#include <ostream>
#include <string>
#include <utility>

#include "app/calculator/GUI.h"
#include "tests/app/shown_window.h"

namespace {

using trivane::test::inputsOf;
using trivane::test::ShownWindowTest;

// One row of the layout table: two inputs, testMode and phaseLabelWidth, and the pixel geometry
// that LayoutControls must derive from them. The widths and left edges follow from the label
// width, and the heights and unbalanceTop follow from the mode.
struct LayoutCase {
    std::string name;
    // Test mode makes each result box 30 pixels taller, 75 instead of 45, and all that depends on
    // it grows alike: unbalanceTop goes from 69 to 99, resultsHeight from 94 to 124 and
    // clientHeight from 228 to 258.
    bool testMode;
    // Each pixel added here moves the inputs and widens each of the three phase boxes by one. With
    // 79 the inputs start at 79 + 24 = 103 and a box is 79 + 102 = 181 wide; with 85 the figures
    // are 109 and 187.
    int phaseLabelWidth;
    int resultBoxHeight;
    int inputLeft;
    int phaseBoxWidth;
    // Three phase boxes and 32 pixels of margins and gaps: 3 * 181 + 32 = 575. Six more pixels of
    // label therefore cost eighteen here, 593.
    int clientWidth;
    // The client width less 8 pixels on either side, 575 - 16 = 559.
    int resultsWidth;
    // Six pixels narrower than a phase box, 181 - 6 = 175, so that three boxes, the two 9 pixel
    // gaps and the 8 pixel margins fill the panel: 525 + 18 + 16 = 559.
    int resultBoxWidth;
    int resultTextLeft;
    std::array<int, 3> phaseBoxLefts;
    std::array<int, 3> resultBoxLefts;
    // The first button stays at 50, the last stands 125 pixels before the right edge of the client
    // area, and the middle one lies halfway, rounded down. For a client width of 578 that is 50,
    // (50 + 453) / 2 = 251 and 453.
    std::array<int, 3> buttonLefts;
    // 24 pixels below the height of a result box: 45 + 24 = 69, or 75 + 24 = 99 in test mode.
    int unbalanceTop;
    int resultsHeight;
    // The results panel starts at 126 and leaves 8 pixels beneath it: 126 + 94 + 8 = 228.
    int clientHeight;
};

class WindowLayout : public ::testing::TestWithParam<LayoutCase> {};

// GoogleTest finds this overload through the argument's type and prints the case name in its
// messages, where it would otherwise dump the bytes of the structure.
void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << c.name;
}

TEST_P(WindowLayout, FollowsThePhaseALabelWidth) {
    const LayoutCase& c = GetParam();
    TGUI_F w(nullptr, c.testMode);
    // A label takes the width of its text, which depends on the font. Forcing the width after
    // construction and laying out again makes the expected pixels independent of the fonts
    // installed.
    w.phase1_L->resize(c.phaseLabelWidth, w.phase1_L->height());
    w.LayoutControls();

    for (const QWidget* box : {w.zero_GB, w.pos_GB, w.neg_GB}) {
        EXPECT_EQ(box->height(), c.resultBoxHeight) << box->objectName().toStdString();
        EXPECT_EQ(box->width(), c.resultBoxWidth) << box->objectName().toStdString();
    }
    for (const QWidget* input :
         {w.mag1_E, w.phase1_E, w.mag2_E, w.phase2_E, w.mag3_E, w.phase3_E}) {
        EXPECT_EQ(input->x(), c.inputLeft) << input->objectName().toStdString();
    }
    for (const QWidget* box : {w.phaseA_GB, w.phaseB_GB, w.phaseC_GB}) {
        EXPECT_EQ(box->width(), c.phaseBoxWidth) << box->objectName().toStdString();
        // The height of a phase box is the same in every row, whatever the mode or the label
        // width.
        EXPECT_EQ(box->height(), 75);
    }
    EXPECT_EQ(w.results_P->width(), c.resultsWidth);
    for (const QWidget* text : {w.zero_seq_mag_ST, w.zero_seq_phase_ST, w.pos_seq_mag_ST,
                                w.pos_seq_phase_ST, w.neg_seq_mag_ST, w.neg_seq_phase_ST}) {
        EXPECT_EQ(text->x(), c.resultTextLeft) << text->objectName().toStdString();
    }
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // the macro's arguments. Comparing whole arrays also shows all three positions when one is
    // wrong.
    EXPECT_EQ((std::array{w.phaseA_GB->x(), w.phaseB_GB->x(), w.phaseC_GB->x()}), c.phaseBoxLefts);
    EXPECT_EQ((std::array{w.zero_GB->x(), w.pos_GB->x(), w.neg_GB->x()}), c.resultBoxLefts);
    EXPECT_EQ((std::array{w.Calculate_B->x(), w.Clear_B->x(), w.Exit_B->x()}), c.buttonLefts);
    EXPECT_EQ((std::array{w.u_L->y(), w.u_ST->y(), w.u_percent_ST->y()}),
              (std::array{c.unbalanceTop, c.unbalanceTop, c.unbalanceTop}));
    // The unbalance row moves down with the result boxes but never sideways: these left edges hold
    // for every label width in the table.
    EXPECT_EQ((std::array{w.u_L->x(), w.u_ST->x(), w.u_percent_ST->x()}),
              (std::array{125, 199, 274}));
    EXPECT_EQ(w.results_P->pos(), QPoint(8, 126));
    EXPECT_EQ(w.results_P->height(), c.resultsHeight);
    EXPECT_EQ(w.centralWidget()->size(), QSize(c.clientWidth, c.clientHeight));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    LabelWidths, WindowLayout,
    ::testing::Values(
        LayoutCase{.name = "designed_width", .testMode = false, .phaseLabelWidth = 79,
                   .resultBoxHeight = 45, .inputLeft = 103, .phaseBoxWidth = 181, .clientWidth = 575,
                   .resultsWidth = 559, .resultBoxWidth = 175, .resultTextLeft = 107,
                   .phaseBoxLefts = {8, 197, 386}, .resultBoxLefts = {8, 192, 376}, .buttonLefts = {50, 250, 450},
                   .unbalanceTop = 69, .resultsHeight = 94, .clientHeight = 228},
        LayoutCase{.name = "designed_width_test_mode", .testMode = true, .phaseLabelWidth = 79,
                   .resultBoxHeight = 75, .inputLeft = 103, .phaseBoxWidth = 181, .clientWidth = 575,
                   .resultsWidth = 559, .resultBoxWidth = 175, .resultTextLeft = 107,
                   .phaseBoxLefts = {8, 197, 386}, .resultBoxLefts = {8, 192, 376}, .buttonLefts = {50, 250, 450},
                   .unbalanceTop = 99, .resultsHeight = 124, .clientHeight = 258},
        LayoutCase{.name = "wider_label", .testMode = false, .phaseLabelWidth = 85,
                   .resultBoxHeight = 45, .inputLeft = 109, .phaseBoxWidth = 187, .clientWidth = 593,
                   .resultsWidth = 577, .resultBoxWidth = 181, .resultTextLeft = 113,
                   .phaseBoxLefts = {8, 203, 398}, .resultBoxLefts = {8, 198, 388}, .buttonLefts = {50, 259, 468},
                   .unbalanceTop = 69, .resultsHeight = 94, .clientHeight = 228},
        LayoutCase{.name = "centring_truncates", .testMode = false, .phaseLabelWidth = 80,
                   .resultBoxHeight = 45, .inputLeft = 104, .phaseBoxWidth = 182, .clientWidth = 578,
                   .resultsWidth = 562, .resultBoxWidth = 176, .resultTextLeft = 108,
                   .phaseBoxLefts = {8, 198, 388}, .resultBoxLefts = {8, 193, 378}, .buttonLefts = {50, 251, 453},
                   .unbalanceTop = 69, .resultsHeight = 94, .clientHeight = 228}),
    [](const ::testing::TestParamInfo<LayoutCase>& row) { return row.param.name; });
// clang-format on

QMap<const QWidget*, QRect> geometryOfAllBut(const TGUI_F& w, const QList<QWidget*>& skipped) {
    // Positions are relative to each widget's parent, and the keys are the widgets' addresses, so
    // two maps can be compared only when both come from the same window.
    QMap<const QWidget*, QRect> geometry;
    // The search is recursive, so widgets nested in the boxes and inside the input fields are
    // compared as well.
    for (const QWidget* widget : w.findChildren<QWidget*>()) {
        if (!skipped.contains(widget)) {
            geometry.insert(widget, widget->geometry());
        }
    }
    return geometry;
}

TEST(WindowLayoutTest, OnlyThePhaseALabelMovesTheInputs) {
    TGUI_F w(nullptr, false);
    // The starting point is the designed width of 79, set by hand for the same reason as in the
    // table: the width of the text varies with the font.
    w.phase1_L->resize(79, w.phase1_L->height());
    w.LayoutControls();
    // These five are resized below, so their own geometry has to differ and is left out of both
    // snapshots.
    const QList<QWidget*> otherLabels{w.mag1_L, w.mag2_L, w.mag3_L, w.phase2_L, w.phase3_L};
    const auto designed = geometryOfAllBut(w, otherLabels);

    for (QWidget* label : otherLabels) {
        // 140 is far above the 79 of the phase A label. A layout that took the widest label, or
        // one label per box, would shift the inputs and fail the comparison.
        label->resize(140, label->height());
    }
    w.LayoutControls();

    EXPECT_EQ(geometryOfAllBut(w, otherLabels), designed);
    // Equal snapshots alone would also pass if both layouts were wrong in the same way; 575 = 3 *
    // 181 + 32 ties them to the designed width.
    EXPECT_EQ(w.centralWidget()->width(), 575);
}

// No width is forced here, so the expectations are written relative to whatever the font gives.
// This covers the layout done by the constructor itself, since LayoutControls is not called again.
TEST(WindowLayoutTest, LabelsSizeThemselvesToTheirTextBeforeTheLayout) {
    const TGUI_F w(nullptr, false);
    for (const QLabel* label : {w.phase1_L, w.mag1_L, w.u_L}) {
        EXPECT_EQ(label->width(), label->sizeHint().width()) << label->objectName().toStdString();
    }
    // 8 and 16 are the same 24 pixels that the table adds to the label width: a label of 79 puts
    // the input at 103.
    EXPECT_EQ(w.mag1_E->x(), 8 + w.phase1_L->width() + 16);
    EXPECT_EQ(w.centralWidget()->width(), 3 * w.phaseA_GB->width() + 32);
}

// ShownWindowTest already brings the GoogleTest fixture base, so only the parameter interface is
// added; TestWithParam would bring that base in a second time. The parameter is the test mode
// flag.
class StartUp : public ShownWindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(StartUp, OpensClearedWhateverTheFormHolds) {
    const bool testMode = GetParam();
    const TGUI_F& w = openWindow(testMode);

    EXPECT_EQ(inputsOf(w), (trivane::test::SixInputs{0, 0, 0, 0, 0, 0}));
    // The panel is hidden, yet its texts must already be reset, so that nothing stale can appear
    // when it is shown. The checks below read them without showing it.
    EXPECT_TRUE(w.results_P->isHidden());
    for (const QLabel* text : {w.zero_seq_mag_ST, w.zero_seq_phase_ST, w.pos_seq_mag_ST,
                               w.pos_seq_phase_ST, w.neg_seq_mag_ST, w.neg_seq_phase_ST, w.u_ST}) {
        EXPECT_EQ(text->text(), "0.00") << text->objectName().toStdString();
    }
    EXPECT_EQ(w.u_percent_ST->text(), "0.00 %");
    EXPECT_TRUE(desktop.messageBoxes.empty());
}

TEST_P(StartUp, CaptionAndAngleRowsFollowTheMode) {
    const bool testMode = GetParam();
    const TGUI_F& w = openWindow(testMode);

    EXPECT_EQ(w.windowTitle(), testMode ? "Trivane : TEST MODE" : "Trivane");
    for (const QWidget* row : {w.zero_seq_phase_L, w.pos_seq_phase_L, w.neg_seq_phase_L,
                               w.zero_seq_phase_ST, w.pos_seq_phase_ST, w.neg_seq_phase_ST}) {
        // isHidden() tells whether the row itself was hidden. isVisible() would be false for every
        // row here, because the results panel around them is hidden at start-up.
        EXPECT_EQ(row->isHidden(), !testMode) << row->objectName().toStdString();
    }
    for (const QWidget* row : {w.zero_seq_mag_L, w.zero_seq_mag_ST, w.u_ST}) {
        EXPECT_FALSE(row->isHidden()) << row->objectName().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, StartUp, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& row) {
                             // A test name may hold only letters, digits and underscores, so the
                             // flag is turned into words.
                             return std::string(row.param ? "test_mode" : "normal_mode");
                         });

TEST_F(ShownWindowTest, WindowIsSilverFixedAtTheTopLeftWithoutMaximise) {
    const TGUI_F& w = openWindow(false);
    const QSize client = w.centralWidget()->size();

    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_EQ(w.size().width(), client.width());
    // The window is exactly the menu bar above the client area; a status bar or a tool bar would
    // break this sum.
    EXPECT_EQ(w.size().height(), client.height() + w.menuBar()->height());
    EXPECT_EQ(w.centralWidget()->y(), w.menuBar()->height());
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_EQ(w.pos(), QPoint(0, 0));
    // The program's icon in every size, not one size scaled for the others,
    // given once the first frame is drawn, and to the program as well.
    EXPECT_TRUE(QTest::qWaitFor([&w] { return !w.windowIcon().isNull(); }));
    EXPECT_EQ(QApplication::windowIcon().availableSizes(), w.windowIcon().availableSizes());
    EXPECT_EQ(
        w.windowIcon().availableSizes(),
        (QList<QSize>{
            {16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}}));

    const QColor silver(192, 192, 192);
    EXPECT_EQ(w.palette().color(QPalette::Window), silver);
    EXPECT_EQ(w.phase1_L->palette().color(QPalette::Window), silver);
    EXPECT_EQ(w.results_P->palette().color(QPalette::Window), silver);
    EXPECT_EQ(w.u_ST->palette().color(QPalette::Window), QColor(Qt::white));
    // A label paints its own background only with this set. Without it the white of the palette
    // would be stored but the silver of the panel would show through.
    EXPECT_TRUE(w.u_ST->autoFillBackground());
    // A result that took the focus would also become a stop for the Tab key among the inputs.
    EXPECT_EQ(w.u_ST->focusPolicy(), Qt::NoFocus);
}

TEST_F(ShownWindowTest, HelpMenuHoldsAboutThenContents) {
    const TGUI_F& w = openWindow(false);
    // File, Edit and View stand before it.
    ASSERT_EQ(w.MainMenu1->actions().size(), 4);
    // A menu stands in the menu bar as its menuAction(), so identity is checked through that
    // action, and the position by its being last.
    EXPECT_EQ(w.MainMenu1->actions().back(), w.Help1->menuAction());
    EXPECT_EQ(w.MainMenu1->actions().back()->text(), "Help");
    // The assertion ends the test on another size, so the indexes 0 and 1 below are valid.
    ASSERT_EQ(w.Help1->actions().size(), 2);
    EXPECT_EQ(w.Help1->actions()[0], w.About1);
    EXPECT_EQ(w.Help1->actions()[1], w.Contents1);
    EXPECT_EQ(w.About1->text(), "About");
    EXPECT_EQ(w.Contents1->text(), "Contents");
}

// Screen readers and desktop automation find the inputs and results by these
// names alone.
TEST(AccessibleNames, NameEachInputAndResultOnce) {
    const TGUI_F w(nullptr, true);
    const std::array<std::pair<const QWidget*, const char*>, 14> expected{{
        {w.mag1_E, "Phase A magnitude"},
        {w.phase1_E, "Phase A angle"},
        {w.mag2_E, "Phase B magnitude"},
        {w.phase2_E, "Phase B angle"},
        {w.mag3_E, "Phase C magnitude"},
        {w.phase3_E, "Phase C angle"},
        {w.zero_seq_mag_ST, "Zero sequence magnitude"},
        {w.zero_seq_phase_ST, "Zero sequence angle"},
        {w.pos_seq_mag_ST, "Positive sequence magnitude"},
        {w.pos_seq_phase_ST, "Positive sequence angle"},
        {w.neg_seq_mag_ST, "Negative sequence magnitude"},
        {w.neg_seq_phase_ST, "Negative sequence angle"},
        {w.u_ST, "Unbalance ratio"},
        {w.u_percent_ST, "Unbalance percent"},
    }};
    const QList<QWidget*> all = w.findChildren<QWidget*>();
    for (const auto& [widget, name] : expected) {
        // All bearers of the name are gathered, then compared with the one expected widget. This
        // catches a name that is absent, one on the wrong widget, and one borne twice, for
        // instance by a field and by the editor inside it.
        QList<const QWidget*> named;
        for (const QWidget* candidate : all) {
            if (candidate->accessibleName() == QLatin1String(name)) {
                named.append(candidate);
            }
        }
        EXPECT_EQ(named, QList<const QWidget*>{widget}) << name;
    }
}

TEST_F(ShownWindowTest, TabVisitsInputsRowByRowThenTheButtons) {
    TGUI_F& w = openWindow(false);
    const std::array<QWidget*, 9> order{w.mag1_E,   w.phase1_E,    w.mag2_E,  w.phase2_E, w.mag3_E,
                                        w.phase3_E, w.Calculate_B, w.Clear_B, w.Exit_B};
    // The walk starts from the editor inside the first input, as if the user had tabbed into it.
    w.mag1_E->findChild<QLineEdit*>()->setFocus(Qt::TabFocusReason);
    for (std::size_t i = 0; i < order.size(); ++i) {
        // Asked anew at each step, since the Tab at the end of the previous one has moved the
        // focus. It is null when no widget of the program has the focus, which ends the test
        // before the pointer is used.
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        // An input is a compound widget: the focus may be reported for the field itself or for a
        // widget inside it, and both count as the same stop.
        EXPECT_TRUE(focused == order[i] || order[i]->isAncestorOf(focused))
            << "step " << i << " expected " << order[i]->objectName().toStdString() << ", got "
            << focused->metaObject()->className() << " " << focused->objectName().toStdString();
        QTest::keyClick(focused, Qt::Key_Tab);
    }
}

TEST_F(ShownWindowTest, ExitClosesTheWindow) {
    TGUI_F& w = openWindow(false);
    click(w.Exit_B);
    // The window is still read after the click, so closing must hide it without destroying it.
    EXPECT_FALSE(w.isVisible());
}

}  // namespace
