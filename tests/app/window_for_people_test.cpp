// SPDX-License-Identifier: GPL-3.0-or-later
// The window as people meet it: under a dark theme, through a screen reader
// and from the keyboard.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QColor>
#include <QGroupBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "app/calculator/GUI.h"
#include "tests/app/shown_window.h"

namespace {

using trivane::test::enterInputs;
using trivane::test::ShownWindowTest;

// WCAG 2 relative luminance and contrast ratio.
double luminance(QRgb pixel) {
    // Undoes the sRGB encoding of one channel: a straight line near black and a power curve above
    // it. 0 stays 0 and 255 becomes 1, while a middling 53 comes out at about 0.036.
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The three weights add up to 1, so the result runs from 0 for black to 1 for white. Green
    // counts most and blue least.
    return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel)) +
           0.0722 * channel(qBlue(pixel));
}

double contrast(QRgb a, QRgb b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    // Taking the larger value first makes the order of the arguments irrelevant, and the 0.05
    // keeps the divisor above zero. Black on white gives 1.05 / 0.05 = 21, equal colours give 1.
    // Grey 230 on grey 53 gives about 9.8, but black on that same 53 just about 1.7.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of a text drawn in `area` of `image`: the commonest colour is
// what lies behind the text, and the text's own colour is the pixel that stands
// out most from it (anti-aliased edges only lie between the two).
double textContrast(const QImage& image, const QRect& area) {
    QHash<QRgb, int> counts;
    // QRect's bottom and right are the last row and column inside the rectangle, hence the
    // inclusive comparisons. The area has to lie within the image.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // Forcing the alpha bits to opaque keeps one visible colour from being counted under
            // several keys.
            ++counts[image.pixel(x, y) | 0xFF000000U];
        }
    }
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    // 1 is the contrast of a colour with itself. An area of a single colour therefore returns 1,
    // so a text that cannot be seen at all fails the threshold instead of passing unnoticed.
    double strongest = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        strongest = std::max(strongest, contrast(background, it.key()));
    }
    return strongest;
}

// The option is filled in by hand because QGroupBox keeps its own initStyleOption protected. The
// style then says where it draws the title, in the box's coordinates, which the caller has to move
// into the window's.
QRect groupTitleArea(const QGroupBox& box) {
    QStyleOptionGroupBox option;
    option.initFrom(&box);
    option.text = box.title();
    option.textAlignment = box.alignment();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    return box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel,
                                       &box);
}

// Light text on dark grey, as a dark desktop theme hands it to every program.
QPalette darkThemePalette() {
    QPalette dark(QColor(230, 230, 230), QColor(53, 53, 53));
    dark.setColor(QPalette::Base, QColor(35, 35, 35));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    return dark;
}

class DarkTheme : public ShownWindowTest {
protected:
    // Runs before the test body opens the window, so the window is built under the dark palette
    // and not switched to it later.
    void SetUp() override { QApplication::setPalette(darkThemePalette()); }
    // The palette belongs to the whole application, so leaving it in place would darken the
    // windows of later tests.
    void TearDown() override { QApplication::setPalette(themePalette_); }

private:
    // Initialised while the fixture is constructed, which is before SetUp replaces the palette, so
    // it holds the one to go back to.
    QPalette themePalette_ = QApplication::palette();
};

// The test build is used because its angle rows are shown, which puts all the result texts into
// the picture. Rectangles in window coordinates are used directly as image pixels, so this relies
// on a scale factor of 1.
TEST_F(DarkTheme, EveryTextOfTheWindowKeepsItsContrast) {
    TGUI_F& w = openWindow(true);
    enterInputs(w, {10, 0, 10, -120, 5, 120});
    w.Calculate_BClick();
    const QImage image = w.grab().toImage();

    // Counts the texts measured, so that the loops cannot pass by finding nothing and a text that
    // is added or goes missing is noticed.
    int checked = 0;
    for (const QLabel* label : w.findChildren<QLabel*>()) {
        if (label->isVisibleTo(&w) && !label->text().isEmpty()) {
            const QRect area(label->mapTo(&w, QPoint(0, 0)), label->size());
            // 4.5 is the WCAG AA minimum for text of normal size.
            EXPECT_GE(textContrast(image, area), 4.5) << label->objectName().toStdString();
            ++checked;
        }
    }
    for (const QGroupBox* box : w.findChildren<QGroupBox*>()) {
        const QRect title = groupTitleArea(*box).translated(box->mapTo(&w, QPoint(0, 0)));
        EXPECT_GE(textContrast(image, title), 4.5) << box->objectName().toStdString();
        ++checked;
    }
    // 13 labels, 8 result texts and 7 group boxes in test mode.
    EXPECT_EQ(checked, 28);
}

// What a screen reader hears of each result, after each command.
struct SpokenResults {
    std::string name;
    trivane::test::SixInputs inputs;
    bool calculate;                   // false: Calculate, then Clear
    std::vector<const char*> values;  // I0, I1, I2 magnitude and angle; ratio; percent
};

void PrintTo(const SpokenResults& c, std::ostream* out) {
    *out << c.name;
}

class ResultsOverAccessibility : public ShownWindowTest,
                                 public ::testing::WithParamInterface<SpokenResults> {};

TEST_P(ResultsOverAccessibility, EachResultHasItsNameAndCurrentValue) {
    const SpokenResults& c = GetParam();
    TGUI_F& w = openWindow(true);
    enterInputs(w, c.inputs);
    click(w.Calculate_B);
    // Clear comes after a calculation with nonzero results, so the zeros expected then prove that
    // the spoken values follow the labels back.
    if (!c.calculate) {
        click(w.Clear_B);
    }

    const std::vector<std::pair<QLabel*, const char*>> results{
        {w.zero_seq_mag_ST, "Zero sequence magnitude"},
        {w.zero_seq_phase_ST, "Zero sequence angle"},
        {w.pos_seq_mag_ST, "Positive sequence magnitude"},
        {w.pos_seq_phase_ST, "Positive sequence angle"},
        {w.neg_seq_mag_ST, "Negative sequence magnitude"},
        {w.neg_seq_phase_ST, "Negative sequence angle"},
        {w.u_ST, "Unbalance ratio"},
        {w.u_percent_ST, "Unbalance percent"}};
    // The values are matched to the labels by position, so a row of the wrong length has to stop
    // the test before the loop indexes it.
    ASSERT_EQ(results.size(), c.values.size());
    for (std::size_t i = 0; i < results.size(); ++i) {
        const auto& [text, name] = results[i];
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(text);
        ASSERT_NE(spoken, nullptr) << name;
        // The name has to say which result this is and the value has to carry the number on
        // display; a number given as the name would leave the listener guessing what it measures.
        EXPECT_EQ(spoken->text(QAccessible::Name), name);
        EXPECT_EQ(spoken->text(QAccessible::Value), c.values[i]) << name;
    }
}

// For 10@0, 10@-120 and 5@120 the plain sum is 5@-60, a third of which is 1.67@-60, the zero
// sequence. With all inputs zero the positive sequence is zero too and cannot be divided by, so
// the ratio reads "Invalid" while the percentage stays at "0.00 %".
INSTANTIATE_TEST_SUITE_P(
    Commands, ResultsOverAccessibility,
    ::testing::Values(
        SpokenResults{"after_calculate",
                      {10, 0, 10, -120, 5, 120},
                      true,
                      {"1.67", "-60.00", "8.33", "0.00", "1.67", "60.00", "0.20", "20.00 %"}},
        SpokenResults{"after_clear",
                      {10, 0, 10, -120, 5, 120},
                      false,
                      {"0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00 %"}},
        SpokenResults{"invalid_unbalance",
                      {0, 0, 0, 0, 0, 0},
                      true,
                      {"0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "Invalid", "0.00 %"}}),
    [](const ::testing::TestParamInfo<SpokenResults>& row) { return row.param.name; });

// The window is neither shown nor calculated, so the names have to be in place from construction,
// including those inside the results group.
TEST(GroupsOverAccessibility, SpeakTheirOwnTitles) {
    TGUI_F w(nullptr, false);
    const std::vector<std::pair<QGroupBox*, const char*>> groups{
        {w.phaseA_GB, "Phase A"},
        {w.phaseB_GB, "Phase B"},
        {w.phaseC_GB, "Phase C"},
        {w.results_P, "Results"},
        {w.zero_GB, "Zero Sequence (I0)"},
        {w.pos_GB, "Positive Sequence (I1)"},
        {w.neg_GB, "Negative Sequence (I2)"}};
    for (const auto& [group, name] : groups) {
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(group);
        ASSERT_NE(spoken, nullptr);
        EXPECT_EQ(spoken->text(QAccessible::Name), name);
    }
}

struct EnterCase {
    std::string name;
    Qt::Key key;
    // The keypad's Enter arrives with KeypadModifier set, so a button that accepted just an empty
    // modifier set would miss it.
    Qt::KeyboardModifiers modifiers;
};

void PrintTo(const EnterCase& c, std::ostream* out) {
    *out << c.name;
}

class EnterOnAButton : public ShownWindowTest, public ::testing::WithParamInterface<EnterCase> {
protected:
    // Focus is checked before the key is sent, which needs the active window that openWindow waits
    // for. A failed assertion leaves this helper, not the calling test.
    void press(QWidget* button) {
        button->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(button->hasFocus());
        QTest::keyClick(button, GetParam().key, GetParam().modifiers);
    }
};

// The order matters: Clear needs the results Calculate has shown, and Exit comes last because it
// closes the window. The fixture still owns the closed window, so asking whether it is visible is
// valid.
TEST_P(EnterOnAButton, PressesCalculateClearAndExit) {
    TGUI_F& w = openWindow(false);
    enterInputs(w, {10, 0, 10, -120, 5, 120});

    press(w.Calculate_B);
    EXPECT_FALSE(w.results_P->isHidden());
    EXPECT_EQ(w.pos_seq_mag_ST->text(), "8.33");

    press(w.Clear_B);
    EXPECT_TRUE(w.results_P->isHidden());
    EXPECT_EQ(w.mag1_E->GetValue(), 0.0);

    press(w.Exit_B);
    EXPECT_FALSE(w.isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EnterOnAButton,
    ::testing::Values(EnterCase{"Return", Qt::Key_Return, Qt::NoModifier},
                      EnterCase{"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier}),
    [](const ::testing::TestParamInfo<EnterCase>& row) { return row.param.name; });

// Exit is the button tried because a press would close the window, which makes an unwanted one
// plain to see.
TEST_F(ShownWindowTest, EnterWithAModifierPressesNothing) {
    TGUI_F& w = openWindow(false);
    w.Exit_B->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.Exit_B, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(w.isVisible());
}

}  // namespace
