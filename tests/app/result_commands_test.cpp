// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPalette>
#include <QTest>
#include <QTextDocument>
#include <QTextTable>
#include <ostream>
#include <string>

#include "app/calculator/GUI.h"
#include "app/calculator_commands.h"
#include "app/diagram/phasor_diagram_window.h"
#include "app/results/phasor_paste.h"
#include "app/results/result_commands.h"
#include "app/results/stale_results.h"
#include "tests/app/shown_window.h"

namespace {

using trivane::test::enterInputs;
using trivane::test::inputsOf;
using trivane::test::ShownWindowTest;
using trivane::test::SixInputs;

// Drives the calculator through its menu actions and checks what comes out: the layout, the
// clipboard, the six inputs, the recorded message boxes, the diagram and the label colours.
// Actions are looked up by object name among the window's children, so installCalculatorCommands
// has to run before a test asks for one; openWindow does this for the fixtures built on
// ShownWindowTest. Layout and menu tests work on a window that is never shown, while tests that
// click or type need the shown, active one. The clipboard is shared by the whole process, so a
// test fills or clears it before relying on its content.
QAction* action(const TGUI_F& w, const char* name) {
    auto* found = w.findChild<QAction*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// The comparison covers the whole list in order, so a menu added, dropped or moved fails it. Edit
// and View have to land between File and Help, not at the end of the bar.
TEST(ResultMenus, StandBeforeHelpWithTheirShortcuts) {
    TGUI_F w(nullptr, false);
    trivane::app::installCalculatorCommands(w);
    QStringList titles;
    for (const QAction* menu : w.MainMenu1->actions()) {
        titles << menu->text();
    }
    EXPECT_EQ(titles, (QStringList{"File", "Edit", "View", "Help"}));
    EXPECT_EQ(action(w, "CopyResults1")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+C")));
    EXPECT_EQ(action(w, "PastePhasors1")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+V")));
}

// Component Angles grows the window by the test build's rows and rules.
struct AnglesCase {
    // Becomes the suffix of the test's name, for which GoogleTest accepts letters, digits and
    // underscores and requires each name in the suite to be unique.
    std::string name;
    bool testMode;
    // The state the action should have when the layout is measured, not a state the window is
    // built with; the test triggers the action if the two differ.
    bool checked;
    int resultBoxHeight;
    int unbalanceTop;
    int clientHeight;
    QString caption;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// AnglesCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const AnglesCase& c, std::ostream* out) {
    *out << c.name;
}

class ComponentAngles : public ::testing::TestWithParam<AnglesCase> {};

TEST_P(ComponentAngles, LayTheAngleRowsOutAsTheTestBuildDoes) {
    const AnglesCase& c = GetParam();
    TGUI_F w(nullptr, c.testMode);
    trivane::app::installCalculatorCommands(w);
    // The width is set before LayoutControls runs, so that the positions and sizes measured below
    // come from a layout made with the label at that width.
    w.phase1_L->resize(79, w.phase1_L->height());  // the designed label width
    w.LayoutControls();
    QAction* const angles = action(w, "ComponentAngles1");
    EXPECT_EQ(angles->isChecked(), c.testMode) << "off at start in the normal build";
    // A trigger toggles, so it is sent just when the state is not yet the wanted one.
    // normal_build_on gets one trigger; normal_build_off and test_build_always_on are measured as
    // they start.
    if (c.checked != angles->isChecked()) {
        angles->trigger();
    }

    EXPECT_EQ(w.zero_GB->height(), c.resultBoxHeight);
    EXPECT_EQ(w.neg_GB->height(), c.resultBoxHeight);
    EXPECT_EQ(w.u_ST->y(), c.unbalanceTop);
    EXPECT_EQ(w.centralWidget()->size(), QSize(575, c.clientHeight));
    // The window is not shown, so isVisible would be false for every row whatever the action did.
    // isHidden reports the row's own state and tells the cases apart.
    for (const QWidget* row : {w.zero_seq_phase_ST, w.pos_seq_phase_L, w.neg_seq_phase_ST}) {
        EXPECT_EQ(row->isHidden(), !c.checked) << row->objectName().toStdString();
    }
    EXPECT_EQ(w.windowTitle(), c.caption);
}

// Turning the angles on adds the same 30 pixels at each measured place: the result boxes go from
// 45 to 75, the unbalance text from 69 to 99 and the client area from 228 to 258. The test build
// has the enlarged layout from the start and differs from normal_build_on in its caption.
INSTANTIATE_TEST_SUITE_P(
    Modes, ComponentAngles,
    ::testing::Values(AnglesCase{"normal_build_off", false, false, 45, 69, 228, "Trivane"},
                      AnglesCase{"normal_build_on", false, true, 75, 99, 258, "Trivane"},
                      AnglesCase{"test_build_always_on", true, true, 75, 99, 258,
                                 "Trivane : TEST MODE"}),
    [](const auto& row) { return row.param.name; });

// Measures against the size found at the start instead of a fixed number, so it proves that the
// second trigger takes off exactly the 30 pixels the first one added and that nothing accumulates.
TEST(ComponentAnglesToggle, TurnedOffAgainGivesTheDesignedWindowBack) {
    TGUI_F w(nullptr, false);
    trivane::app::installCalculatorCommands(w);
    const QSize designed = w.centralWidget()->size();
    QAction* const angles = action(w, "ComponentAngles1");
    angles->trigger();
    EXPECT_EQ(w.centralWidget()->size(), designed + QSize(0, 30));
    angles->trigger();
    EXPECT_EQ(w.centralWidget()->size(), designed);
    EXPECT_TRUE(w.zero_seq_phase_L->isHidden());
}

// A disabled action ignores trigger as well as the mouse, so in the test build the angle rows stay
// whichever way the command is reached.
TEST(ComponentAnglesToggle, CannotHideTheTestBuildsRows) {
    TGUI_F w(nullptr, true);
    trivane::app::installCalculatorCommands(w);
    EXPECT_FALSE(action(w, "ComponentAngles1")->isEnabled());
}

// Copy Results

QStringList cellsOf(const QString& tsv) {
    // Splitting into whole cells makes a later contains an exact match. A plain text search for
    // "0.20" could also succeed inside a longer number.
    QStringList cells;
    for (const QString& line : tsv.split(u'\n')) {
        cells += line.split(u'\t');
    }
    return cells;
}

class CopyResults : public ShownWindowTest {};

// Phase B stands at 0 degrees, C at -120 and A at 480 - 360 = 120, so the components are taken
// from B: (10 + 10 + 5) / 3 = 8.33 for the positive sequence and 1.67 for the other two, which
// gives the ratio 1.67 / 8.33 = 0.20. The phase rows still keep the order A, B, C.
TEST_F(CopyResults, GiveTheDisplayedNumbersAsCellsAndAsAnHtmlTable) {
    TGUI_F& w = openWindow(false);
    enterInputs(w, {5, 480, 10, 0, 10, -120});  // B leads; A's angle folds to 120
    click(w.Calculate_B);
    // Removes what an earlier test may have left, so the text read below can come from this copy
    // alone.
    QGuiApplication::clipboard()->clear();

    action(w, "CopyResults1")->trigger();

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // Empty lines are dropped, so blank lines between the sections or at the end do not count
    // here. A heading row that begins with a tab is not empty and stays.
    const QStringList lines = data->text().split(u'\n', Qt::SkipEmptyParts);
    const QStringList expected{
        "\tMagnitude\tPhase (degrees)",
        "Phase A\t5.00\t120.00",
        "Phase B\t10.00\t0.00",
        "Phase C\t10.00\t-120.00",
        "Zero Sequence (I0)\t1.67\t-60.00",
        "Positive Sequence (I1)\t8.33\t0.00",
        "Negative Sequence (I2)\t1.67\t60.00",
        "Components of phase B, which leads",
        "\tRatio\tPercent",
        "Unbalance\t0.20\t20.00 %",
        "IEC factor |I2|/|I1|\t0.20\t20.00 %",
        "|I0|/|I1|\t0.20\t20.00 %",
    };
    EXPECT_EQ(lines, expected);
    // Every number on screen is in the copy as it is shown.
    const QStringList cells = cellsOf(data->text());
    // The expected strings are taken from the labels themselves, so the copy is held to the
    // rounding on screen. The angle labels are read although their rows are hidden in this build.
    for (const QLabel* text : {w.zero_seq_mag_ST, w.zero_seq_phase_ST, w.pos_seq_mag_ST,
                               w.neg_seq_phase_ST, w.u_ST, w.u_percent_ST}) {
        EXPECT_TRUE(cells.contains(text->text())) << text->text().toStdString();
    }

    ASSERT_TRUE(data->hasHtml());
    QTextDocument document;
    document.setHtml(data->html());
    QTextTable* table = nullptr;
    // Text outside a table has no current table, so the walk passes over any blocks ahead of the
    // first one and stops there. The document owns the table it finds.
    for (QTextBlock block = document.begin(); block.isValid() && table == nullptr;
         block = block.next()) {
        table = qobject_cast<QTextTable*>(QTextCursor(block).currentTable());
    }
    ASSERT_NE(table, nullptr) << data->html().toStdString();
    EXPECT_EQ(table->columns(), 3);
    // Row 0 is the heading and rows 1 to 3 are the phases, so row 4 is the first component. Column
    // 0 holds the label and column 1 the magnitude.
    EXPECT_EQ(table->cellAt(4, 0).firstCursorPosition().block().text(), "Zero Sequence (I0)");
    EXPECT_EQ(table->cellAt(4, 1).firstCursorPosition().block().text(), "1.67");
}

// Follows the action through one full cycle: disabled before the first result, enabled by
// Calculate and disabled again by Clear, so the zeros left after Clear cannot be copied as
// results.
TEST_F(CopyResults, IsOfferedOnlyWhileResultsAreShown) {
    TGUI_F& w = openWindow(false);
    QAction* const copy = action(w, "CopyResults1");
    EXPECT_FALSE(copy->isEnabled());
    click(w.Calculate_B);
    EXPECT_TRUE(copy->isEnabled());
    click(w.Clear_B);
    EXPECT_FALSE(copy->isEnabled());
}

// Paste Phasors, through the window: all six inputs or none.

struct PasteCase {
    std::string name;
    QString clipboard;
    std::optional<SixInputs> pasted;  ///< none: refused
    QString message;                  ///< the refusal's first line
};

void PrintTo(const PasteCase& c, std::ostream* out) {
    *out << c.name;
}

// The parameter comes in through WithParamInterface because ShownWindowTest already derives from
// the plain test class, which TestWithParam would bring in a second time.
class PastePhasors : public ShownWindowTest, public ::testing::WithParamInterface<PasteCase> {};

// Six different values, none of them zero, so an input that was overwritten, cleared or swapped
// with another shows up in the comparison.
const SixInputs kBefore{1, 2, 3, 4, 5, 6};
const QString kLeftAlone = QStringLiteral("\n\nThe inputs were left as they were.");
const QString kWhatToPaste = QStringLiteral(
    "Copy three phasors (as 10@-120, 10\u2220-120 or 12+j24) or six numbers (magnitude and "
    "angle of phases A, B and C), separated by tabs, line breaks, semicolons or blanks.");

// Where the locale writes a decimal point, a comma separates values: "10, 0; 10, -120; 5, 120" is
// six numbers, while "10,5@0 10@-120 5@120" falls into 10, 5@0, 10@-120 and 5@120 and is refused
// as four values. A fault in the last value, as in angle_beyond_bound_last, must still leave the
// first five inputs alone, so nothing may be written until all six are accepted.
TEST_P(PastePhasors, FillsEveryInputAndCalculatesOrExplainsAndTouchesNothing) {
    const PasteCase& c = GetParam();
    TGUI_F& w = openWindow(false);
    enterInputs(w, kBefore);
    QGuiApplication::clipboard()->setText(c.clipboard);

    action(w, "PastePhasors1")->trigger();

    if (c.pasted) {
        const SixInputs shown = inputsOf(w);
        for (std::size_t i = 0; i < shown.size(); ++i) {
            // The tolerance is for the rectangular case, where 3+j4 becomes magnitude 5 and angle
            // 53.1301 degrees through floating-point conversion.
            EXPECT_NEAR(shown[i], (*c.pasted)[i], 1e-9) << "input " << i;
        }
        EXPECT_TRUE(desktop.messageBoxes.empty());
        EXPECT_FALSE(w.results_P->isHidden()) << "Calculate ran";
    } else {
        EXPECT_EQ(inputsOf(w), kBefore);
        EXPECT_TRUE(w.results_P->isHidden()) << "Calculate did not run";
        // Stops the test here if no box was recorded, since the lines below index the first one.
        ASSERT_EQ(desktop.messageBoxes.size(), 1U);
        EXPECT_EQ(desktop.messageBoxes[0].text, c.message + kLeftAlone);
        EXPECT_EQ(desktop.messageBoxes[0].caption, "Paste Phasors");
        EXPECT_EQ(desktop.messageBoxes[0].owner, &w);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    ClipboardTexts, PastePhasors,
    ::testing::Values(
        PasteCase{"spreadsheet_row", "10\t0\t10\t-120\t5\t120\n", SixInputs{10, 0, 10, -120, 5, 120}, {}},
        PasteCase{"spreadsheet_column", "10\r\n0\r\n10\r\n-120\r\n5\r\n120\r\n", SixInputs{10, 0, 10, -120, 5, 120}, {}},
        PasteCase{"commas_and_semicolons", "10, 0; 10, -120; 5, 120", SixInputs{10, 0, 10, -120, 5, 120}, {}},
        PasteCase{"blanks", "  10 0  10 -120 5 120 ", SixInputs{10, 0, 10, -120, 5, 120}, {}},
        PasteCase{"at_signs", "10@0 10@-120 5@120", SixInputs{10, 0, 10, -120, 5, 120}, {}},
        PasteCase{"angle_signs_with_blanks", "10 \u2220 0\n10\u2220\u2212120\u00B0\n5 \u2220120", SixInputs{10, 0, 10, -120, 5, 120}, {}},
        PasteCase{"less_than_signs", "10<0;10<-120;5<120", SixInputs{10, 0, 10, -120, 5, 120}, {}},
        PasteCase{"rectangular", "3+j4\t-4-j3\t12 + 24i", SixInputs{5, 53.13010235415598, 5, -143.13010235415598, 26.832815729997478, 63.43494882292201}, {}},
        PasteCase{"unicode_minus_numbers", "10\t0\t10\t\u2212120\t5\t120", SixInputs{10, 0, 10, -120, 5, 120}, {}},
        PasteCase{"empty", "  \n", std::nullopt, "The clipboard holds no text. " + kWhatToPaste},
        PasteCase{"five_numbers", "10 0 10 -120 5", std::nullopt, "The clipboard holds 5 numbers where six belong. " + kWhatToPaste},
        PasteCase{"three_plain_numbers", "10\n10\n5", std::nullopt, "The clipboard holds 3 numbers where six belong. " + kWhatToPaste},
        PasteCase{"four_phasors", "10@0 10@-120 5@120 1@0", std::nullopt, "The clipboard holds 4 values where three phasors belong. " + kWhatToPaste},
        PasteCase{"word_among_numbers", "10 0 ten -120 5 120", std::nullopt, "Phase B's magnitude \"ten\" is not a number."},
        PasteCase{"bad_phasor", "10@0 10@east 5@120", std::nullopt, "Phase B: \"10@east\" is not a phasor: the angle \"east\" is not a number."},
        PasteCase{"magnitude_above_bound", "10@0 6000@-120 5@120", std::nullopt, "Phase B's magnitude 6000 lies outside the input's range, 0 to 5000."},
        PasteCase{"negative_magnitude", "10 0 10 -120 -5 120", std::nullopt, "Phase C's magnitude -5 lies outside the input's range, 0 to 5000."},
        PasteCase{"angle_beyond_bound_last", "10 0 10 -120 5 720.5", std::nullopt, "Phase C's angle 720.5 lies outside the input's range, -720 to 720."},
        PasteCase{"decimal_comma_outside_comma_locale", "10,5@0 10@-120 5@120", std::nullopt, "The clipboard holds 4 values where three phasors belong. " + kWhatToPaste}),
    [](const auto& row) { return row.param.name; });
// clang-format on

TEST(PastedPhasorText, ReadsTheDecimalCommaWhereTheLocaleWritesOne) {
    // An explicit locale is passed in, so the outcome does not depend on the machine running the
    // test. With German rules "10,5" is the single number 10.5, and tabs, semicolons and blanks
    // are left to separate the values.
    const QLocale german(QLocale::German, QLocale::Germany);
    const auto pasted =
        trivane::app::readPastedPhasors(QStringLiteral("10,5\t0\t10\t-120,25\t5\t120"), german);
    ASSERT_TRUE(pasted.phases.has_value()) << pasted.problem.toStdString();
    EXPECT_EQ((*pasted.phases)[0].magnitude, 10.5);
    EXPECT_EQ((*pasted.phases)[1].angleDegrees, -120.25);

    const auto phasors =
        trivane::app::readPastedPhasors(QStringLiteral("10,5@0; 10@-120; 5@120,5"), german);
    ASSERT_TRUE(phasors.phases.has_value()) << phasors.problem.toStdString();
    EXPECT_EQ((*phasors.phases)[2].angleDegrees, 120.5);
}

// Phase B leads, so the order becomes B, C, A and the inputs are rewritten as 10@0, 10@-120,
// 5@120. The normal build leaves the phases where they were entered, as the copy test with a
// leading phase B shows.
TEST_F(ShownWindowTest, PasteIntoTheTestBuildWritesTheOrderedPhasorsBack) {
    TGUI_F& w = openWindow(true);
    QGuiApplication::clipboard()->setText(QStringLiteral("5@120 10@0 10@-120"));
    action(w, "PastePhasors1")->trigger();
    EXPECT_EQ(inputsOf(w), (SixInputs{10, 0, 10, -120, 5, 120}));
    EXPECT_EQ(w.pos_seq_mag_ST->text(), "8.33");
}

// The copy also carries components and ratios, many more numbers than six, yet pasting it has to
// bring back just the three phases. The inputs have at most two decimals, so the two decimals of
// the copy lose nothing and exact equality can be asked for.
TEST_F(CopyResults, PasteBackAsTheInputsTheyWereCopiedFrom) {
    TGUI_F& w = openWindow(false);
    enterInputs(w, {12.5, -30, 7.25, 150, 3, 95.5});
    click(w.Calculate_B);
    action(w, "CopyResults1")->trigger();
    const SixInputs copied = inputsOf(w);
    // Overwrites the inputs, so that a paste which did nothing could not pass.
    enterInputs(w, kBefore);

    action(w, "PastePhasors1")->trigger();

    EXPECT_TRUE(desktop.messageBoxes.empty());
    EXPECT_EQ(inputsOf(w), copied);
}

// Whose components: where another phase took phase A's place, every place
// that shows the components' angles says whose they are.

struct OwnerCase {
    std::string name;
    SixInputs inputs;
    QString owner;  ///< empty: phase A's, said nowhere
};

void PrintTo(const OwnerCase& c, std::ostream* out) {
    *out << c.name;
}

class ComponentOwner : public ShownWindowTest, public ::testing::WithParamInterface<OwnerCase> {};

TEST_P(ComponentOwner, IsSaidBesideTheMenusInTheCopyAndInTheDiagram) {
    const OwnerCase& c = GetParam();
    TGUI_F& w = openWindow(false);
    const QSize designed = w.centralWidget()->size();
    const int menuHeight = w.menuBar()->height();
    enterInputs(w, c.inputs);
    click(w.Calculate_B);
    auto* owner = w.findChild<QLabel*>(QStringLiteral("ComponentOwner1"));
    ASSERT_NE(owner, nullptr);
    // Results are on screen by now, but the normal build starts with the angle rows off, so there
    // is no angle whose owner would need naming.
    EXPECT_TRUE(owner->isHidden()) << "no angle is shown yet";

    action(w, "ComponentAngles1")->trigger();
    EXPECT_EQ(owner->isHidden(), c.owner.isEmpty());
    if (!c.owner.isEmpty()) {
        EXPECT_EQ(owner->text(), c.owner);
        EXPECT_EQ(owner->parentWidget(), w.menuBar()) << "not among the window's own controls";
    }
    // The owner's label must not take room of its own: the growth is the same 30 pixels whether or
    // not a name is shown, and the menu bar that holds it keeps its height.
    EXPECT_EQ(w.centralWidget()->size(), designed + QSize(0, 30)) << "only the angle rows grow";
    EXPECT_EQ(w.menuBar()->height(), menuHeight);

    // One matching line is expected when B or C leads and none when A leads, so a line that is
    // repeated or not wanted fails as well as one that is missing.
    const QStringList said = c.owner.isEmpty() ? QStringList() : QStringList{c.owner};
    action(w, "CopyResults1")->trigger();
    EXPECT_EQ(
        QGuiApplication::clipboard()->text().split(u'\n').filter(QStringLiteral("Components of")),
        said);
    action(w, "PhasorDiagram1")->trigger();
    ASSERT_NE(commands->results.phasorDiagramWindow(), nullptr);
    const QByteArray svg = commands->results.phasorDiagramWindow()->svg();
    // Checks both directions: the phrase has to be present when another phase leads and absent
    // when A does. The full text, with the phase's letter, is compared next.
    EXPECT_EQ(svg.contains("Components of"), !c.owner.isEmpty());
    EXPECT_TRUE(svg.contains(c.owner.toUtf8()));

    // Component Angles is still checked at this point, so it is the loss of the results that has
    // to hide the label.
    click(w.Clear_B);
    EXPECT_TRUE(owner->isHidden());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Leaders, ComponentOwner,
    ::testing::Values(
        OwnerCase{"A_leads", {10, 0, 10, -120, 5, 120}, {}},
        OwnerCase{"B_leads", {5, 120, 10, 0, 10, -120}, "Components of phase B, which leads"},
        OwnerCase{"C_leads_after_folding", {10, -120, 5, 480, 10, 1.5}, "Components of phase C, which leads"}),
    [](const auto& row) { return row.param.name; });
// clang-format on

// Stale results

class StaleResults : public ShownWindowTest {
protected:
    bool greyed() const {
        const QColor colour = window->zero_seq_mag_ST->palette().color(QPalette::WindowText);
        return colour == trivane::app::StaleResultsMarker::staleTextColour();
    }
    // Goes through the inner line edit with real key events, as a user's edit does. Selecting
    // everything makes the typed text replace the old value, and Return commits it. The focus call
    // relies on the window being active.
    void typeIntoMagnitudeA(const char* text) {
        auto* edit = window->mag1_E->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
};

// Both ways out of the stale state are tried, each after a fresh edit: Calculate brings the colour
// back to black, and Clear removes the mark along with the results.
TEST_F(StaleResults, GreyAfterAnEditUntilCalculateOrClear) {
    TGUI_F& w = openWindow(false);
    enterInputs(w, {10, 0, 10, -120, 5, 120});
    click(w.Calculate_B);
    EXPECT_FALSE(greyed());

    typeIntoMagnitudeA("12");
    EXPECT_TRUE(greyed());
    EXPECT_EQ(w.u_ST->palette().color(QPalette::WindowText),
              trivane::app::StaleResultsMarker::staleTextColour());

    click(w.Calculate_B);
    EXPECT_FALSE(greyed());
    EXPECT_EQ(w.zero_seq_mag_ST->palette().color(QPalette::WindowText), QColor(Qt::black));

    typeIntoMagnitudeA("13");
    EXPECT_TRUE(greyed());
    click(w.Clear_B);
    EXPECT_FALSE(greyed());
}

TEST_F(StaleResults, NotMarkedWhenNothingChangedOrNothingIsShown) {
    TGUI_F& w = openWindow(false);
    typeIntoMagnitudeA("12");  // no results yet
    click(w.Calculate_B);
    EXPECT_FALSE(greyed());
    // Committing 12 over 12 leaves the results valid, so the mark has to depend on a changed value
    // and not on the act of editing.
    typeIntoMagnitudeA("12");  // the same value again
    EXPECT_FALSE(greyed());
}

}  // namespace
