// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QString>
#include <QTest>
#include <array>
#include <clocale>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>

#include "app/calculator/GUI.h"
#include "tests/app/shown_window.h"
#include "tests/support/leading_phase_cases.h"

namespace {

using trivane::test::enterInputs;
using trivane::test::inputsOf;
using trivane::test::ShownWindowTest;
using trivane::test::SixInputs;

/// What the result texts show; an empty angle is not checked (the angle of a
/// vanishing component is whatever the rounding noise points at).
struct ResultTexts {
    std::array<const char*, 6> components;  ///< I0, I1, I2: magnitude then angle
    const char* unbalance;
    std::optional<const char*> percent;  ///< none: u_percent_ST hidden
};

/// `text`, written with a point, as the result texts show it: with the user's
/// decimal separator.
QString inUserLocale(const char* text) {
    // Replaces every point in the text, so under a comma locale "20.00 %" is expected as "20,00
    // %", while "Invalid" passes through unchanged.
    return QString::fromLatin1(text).replace(QLatin1Char('.'), QLocale::system().decimalPoint());
}

// Compares the labels with the expected texts by position: the array below has to keep the order
// of `components`, zero, positive, then negative sequence, magnitude before angle. A failed
// comparison names the label, because the loop index alone would not tell a reader which text was
// wrong.
void expectResultTexts(const TGUI_F& w, const ResultTexts& expected) {
    const std::array<const QLabel*, 6> texts{w.zero_seq_mag_ST, w.zero_seq_phase_ST,
                                             w.pos_seq_mag_ST,  w.pos_seq_phase_ST,
                                             w.neg_seq_mag_ST,  w.neg_seq_phase_ST};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (expected.components[i][0] != '\0') {
            EXPECT_EQ(texts[i]->text(), inUserLocale(expected.components[i]))
                << texts[i]->objectName().toStdString();
        }
    }
    EXPECT_EQ(w.u_ST->text(), inUserLocale(expected.unbalance));
    // isHidden() reports the label's own hidden flag, not whether it can be seen on the screen, so
    // a hidden results panel around it does not change the answer.
    EXPECT_EQ(w.u_percent_ST->isHidden(), !expected.percent.has_value());
    if (expected.percent) {
        EXPECT_EQ(w.u_percent_ST->text(), inUserLocale(*expected.percent));
    }
}

// One press of Calculate. The inputs are three pairs of magnitude and angle in the order of the
// window's edits. `inputsAfter` equals `inputs` unless `testMode` is on and another phase than the
// first leads, since the ordered phasors are then written back.
struct CalculateCase {
    std::string name;
    bool testMode;
    SixInputs inputs;
    ResultTexts results;
    SixInputs inputsAfter;
};

// GoogleTest finds this overload through the argument's type and prints the name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const CalculateCase& c, std::ostream* out) {
    *out << c.name;
}

class CalculateResults : public ShownWindowTest,
                         public ::testing::WithParamInterface<CalculateCase> {};

TEST_P(CalculateResults, ShowsTheComponentsOfTheOrderedPhases) {
    const CalculateCase& c = GetParam();
    TGUI_F& w = openWindow(c.testMode);
    enterInputs(w, c.inputs);

    click(w.Calculate_B);

    EXPECT_FALSE(w.results_P->isHidden());
    expectResultTexts(w, c.results);
    // Compares the stored values, which keep more places than the edits show: 119.997 stays
    // 119.997 here, while the text checked below is rounded to "120.00".
    EXPECT_EQ(inputsOf(w), c.inputsAfter);
    // The inputs are POSIX text in every locale; the results are not.
    const std::array<const TZemSpinEdit*, 6> inputs{w.mag1_E,   w.phase1_E, w.mag2_E,
                                                    w.phase2_E, w.mag3_E,   w.phase3_E};
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        // QString::number ignores the user's locale and writes a point, which is why this
        // expectation does not go through inUserLocale.
        EXPECT_EQ(inputs[i]->findChild<QLineEdit*>()->text(),
                  QString::number(c.inputsAfter[i], 'f', 2))
            << inputs[i]->objectName().toStdString();
    }
    EXPECT_TRUE(desktop.messageBoxes.empty());
}

// The table above also runs under LC_ALL=de_DE.UTF-8 (see CMakeLists.txt);
// that run holds the window to its locales only if the comma really is in
// force, for Qt and for the C library alike.
TEST(LocaleUnderTest, IsTheOneTheEnvironmentNames) {
    // Without the variable the separator depends on the machine, so the test skips itself instead
    // of failing on a system with a decimal point.
    if (!qgetenv("LC_ALL").startsWith("de_DE")) {
        GTEST_SKIP() << "not the comma-locale run";
    }
    EXPECT_EQ(QLocale::system().decimalPoint(), QStringLiteral(","));
    // Qt and the C library hold their locales separately. If the named locale is not installed,
    // setting it for the C library fails and its separator stays a point, which this line reveals.
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
}

const ResultTexts kWorkedExample{
    {"1.67", "-60.00", "8.33", "0.00", "1.67", "60.00"}, "0.20", "20.00 %"};

// The "B leads" rows enter the worked example shifted by one phase and must give the same results,
// because the phase at 0 degrees is moved to the front first. In the row just below zero the
// positive sequence lies at -0.003 degrees, which must round to "0.00" without a minus. Three
// equal phasors cancel in the positive sequence, so there is nothing to divide by: the ratio is
// "Invalid" and the percentage is hidden.
INSTANTIATE_TEST_SUITE_P(
    Phasors, CalculateResults,
    ::testing::Values(CalculateCase{"worked_example_A_leads",
                                    false,
                                    {10, 0, 10, -120, 5, 120},
                                    kWorkedExample,
                                    {10, 0, 10, -120, 5, 120}},
                      CalculateCase{"worked_example_B_leads",
                                    false,
                                    {5, 120, 10, 0, 10, -120},
                                    kWorkedExample,
                                    {5, 120, 10, 0, 10, -120}},
                      CalculateCase{"worked_example_B_leads_written_back",
                                    true,
                                    {5, 120, 10, 0, 10, -120},
                                    kWorkedExample,
                                    {10, 0, 10, -120, 5, 120}},
                      CalculateCase{"half_magnitudes",
                                    false,
                                    {10.5, 0, 10.5, -120, 10.5, 120},
                                    {{"0.00", "", "10.50", "0.00", "0.00", ""}, "0.00", "0.00 %"},
                                    {10.5, 0, 10.5, -120, 10.5, 120}},
                      CalculateCase{"balanced_positive_sequence",
                                    false,
                                    {100, 0, 100, -120, 100, 120},
                                    {{"0.00", "", "100.00", "0.00", "0.00", ""}, "0.00", "0.00 %"},
                                    {100, 0, 100, -120, 100, 120}},
                      CalculateCase{"angle_just_below_zero_shows_no_sign",
                                    true,
                                    {10, -0.003, 10, -120.003, 10, 119.997},
                                    {{"0.00", "", "10.00", "0.00", "0.00", ""}, "0.00", "0.00 %"},
                                    {10, -0.003, 10, -120.003, 10, 119.997}},
                      CalculateCase{
                          "equal_phasors_in_phase_are_invalid",
                          false,
                          {100, 0, 100, 0, 100, 0},
                          {{"100.00", "0.00", "0.00", "", "0.00", ""}, "Invalid", std::nullopt},
                          {100, 0, 100, 0, 100, 0}}),
    [](const ::testing::TestParamInfo<CalculateCase>& row) { return row.param.name; });

class LeadingPhase : public ShownWindowTest,
                     public ::testing::WithParamInterface<trivane::test::LeadingPhaseCase> {};

// The test build writes the ordered, folded phasors back into the inputs, which
// shows which phase led.
TEST_P(LeadingPhase, IsNearestZeroInWholeDegrees) {
    // Test mode is what makes the order visible: without it the inputs stay as entered, and the
    // result texts do not say which phase was taken as the first.
    const auto& c = GetParam();
    TGUI_F& w = openWindow(true);
    enterInputs(w, c.entered);

    click(w.Calculate_B);

    const SixInputs shown = inputsOf(w);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_DOUBLE_EQ(shown[i], c.ordered[i]) << "input " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Angles, LeadingPhase,
                         ::testing::ValuesIn(trivane::test::kLeadingPhaseCases),
                         [](const ::testing::TestParamInfo<trivane::test::LeadingPhaseCase>& row) {
                             return row.param.name;
                         });

// Writing back must be stable. The first press turns the inputs into 10 at 0, 10 at -120, 5 at
// 120; the leading phase is then already in front, so a second press has nothing left to move.
TEST_F(ShownWindowTest, SecondCalculateOnWrittenBackInputsShowsTheSame) {
    TGUI_F& w = openWindow(true);
    enterInputs(w, {5, 120, 10, 0, 10, -120});
    click(w.Calculate_B);
    const SixInputs writtenBack = inputsOf(w);

    click(w.Calculate_B);

    expectResultTexts(w, kWorkedExample);
    EXPECT_EQ(inputsOf(w), writtenBack);
}

TEST_F(ShownWindowTest, InvalidHidesThePercentUntilAValidResult) {
    TGUI_F& w = openWindow(false);

    // Nothing has been entered, so the magnitudes are still zero and no ratio can be formed. The
    // angles can be checked here, unlike in the table's rows with rounding noise, because the
    // components are exactly zero.
    click(w.Calculate_B);
    expectResultTexts(w, {{"0.00", "0.00", "0.00", "0.00", "0.00", "0.00"}, "Invalid", {}});

    click(w.Clear_B);
    EXPECT_TRUE(w.results_P->isHidden());
    EXPECT_EQ(w.u_ST->text(), "0.00");
    EXPECT_EQ(w.u_percent_ST->text(), "0.00 %");
    // Clear resets the texts and hides the panel but does not show the percentage again. That is
    // left to the next valid result, which the second half of the test provides.
    EXPECT_TRUE(w.u_percent_ST->isHidden()) << "Clear leaves the percentage's visibility alone";

    enterInputs(w, {10, 0, 10, -120, 5, 120});
    click(w.Calculate_B);
    expectResultTexts(w, kWorkedExample);

    click(w.Clear_B);
    // The panel is hidden again at this point, yet the label's own flag still says shown, as the
    // valid result left it.
    EXPECT_FALSE(w.u_percent_ST->isHidden());
    EXPECT_EQ(inputsOf(w), (SixInputs{0, 0, 0, 0, 0, 0}));
}

TEST_F(ShownWindowTest, TypedValueReachesCalculateWhenTheButtonIsClicked) {
    TGUI_F& w = openWindow(false);
    // The first magnitude starts at 0, so the worked example can come out only if the typed 10 is
    // taken over.
    enterInputs(w, {0, 0, 10, -120, 5, 120});
    auto* magnitudeText = w.mag1_E->findChild<QLineEdit*>();
    ASSERT_NE(magnitudeText, nullptr);
    QTest::mouseClick(magnitudeText, Qt::LeftButton);
    ASSERT_TRUE(magnitudeText->hasFocus());
    // With the old text selected the typed digits replace it; otherwise they would be inserted
    // into it and give another number.
    magnitudeText->selectAll();
    QTest::keyClicks(magnitudeText, "10");

    // No Enter was pressed after typing, so the click itself has to bring the pending text into
    // the edit's value before the calculation reads it.
    click(w.Calculate_B);

    EXPECT_EQ(w.mag1_E->GetValue(), 10.0);
    expectResultTexts(w, kWorkedExample);
}

// Adding two magnitudes of 1e308 already passes the largest double, about 1.8e308. The fault must
// end in one message box, with the results panel shown but its texts untouched, and the next
// calculation must work as usual.
TEST_F(ShownWindowTest, EngineFaultShowsOneErrorBoxAndLeavesTheWindowUsable) {
    TGUI_F& w = openWindow(false);
    // SetValue does not clamp, so the magnitudes can exceed what the engine
    // can add up.
    enterInputs(w, {1e308, 0, 1e308, 0, 1e308, 0});

    click(w.Calculate_B);

    // An assertion, not an expectation, because front() on an empty list is undefined.
    ASSERT_EQ(desktop.messageBoxes.size(), 1U);
    const auto& box = desktop.messageBoxes.front();
    EXPECT_EQ(box.owner, &w);
    EXPECT_EQ(box.text, "There was an unexpected error\nin the calculation.");
    EXPECT_EQ(box.caption, "Calculation Error");
    EXPECT_EQ(box.icon, QMessageBox::NoIcon);
    EXPECT_EQ(box.buttons, QMessageBox::Ok);
    EXPECT_FALSE(w.results_P->isHidden());
    EXPECT_EQ(w.zero_seq_mag_ST->text(), "0.00") << "no result was written";

    enterInputs(w, {10, 0, 10, -120, 5, 120});
    click(w.Calculate_B);
    expectResultTexts(w, kWorkedExample);
    // Still one box in the list: the successful calculation added none.
    EXPECT_EQ(desktop.messageBoxes.size(), 1U);
}

struct FoldCase {
    double angle;
    double folded;
};

void PrintTo(const FoldCase& c, std::ostream* out) {
    *out << c.angle << " degrees";
}

class NormalizeAngle : public ::testing::TestWithParam<FoldCase> {};

// Normalize_Angle is static, so these cases need no window.
TEST_P(NormalizeAngle, FoldsIntoAboutPlusMinus180KeepingTheFraction) {
    EXPECT_DOUBLE_EQ(TGUI_F::Normalize_Angle(GetParam().angle), GetParam().folded);
}

// Whole degrees decide whether an angle is folded: 180.5 stays as it is, while 181 becomes -179
// and 181.5 becomes -178.5. Both 180 and -180 keep their sign, also after whole turns, as 540 and
// -540 show. Expectations such as 359.99 - 360 are written as differences because the subtraction
// leaves a rounding error that a literal -0.01 would not have.
INSTANTIATE_TEST_SUITE_P(
    Degrees, NormalizeAngle,
    ::testing::Values(FoldCase{30.5, 30.5}, FoldCase{-30.5, -30.5}, FoldCase{180, 180},
                      FoldCase{-180, -180}, FoldCase{180.5, 180.5}, FoldCase{-180.5, -180.5},
                      FoldCase{181, -179}, FoldCase{-181, 179}, FoldCase{181.5, -178.5},
                      FoldCase{-200.7, -200.7 + 360}, FoldCase{200.7, 200.7 - 360},
                      FoldCase{-270, 90}, FoldCase{270, -90}, FoldCase{-361, -1},
                      FoldCase{359.99, 359.99 - 360}, FoldCase{-360, 0}, FoldCase{360, 0},
                      FoldCase{-400.25, -40.25}, FoldCase{360.5, 0.5}, FoldCase{-540, -180},
                      FoldCase{361, 1}, FoldCase{-541, 179}, FoldCase{400.25, 40.25},
                      FoldCase{-720, 0}, FoldCase{540, 180}, FoldCase{541, -179}, FoldCase{720, 0},
                      FoldCase{350, -10}),
    [](const ::testing::TestParamInfo<FoldCase>& row) {
        // Test names may hold only letters, digits and underscores, so -200.7 becomes
        // "minus_200_7" and 30.5 becomes "plus_30_5". Ten significant digits keep neighbours such
        // as 360 and 359.99 apart, as names must be unique.
        const std::string digits = QString::number(row.param.angle, 'g', 10)
                                       .replace(QLatin1Char('-'), QStringLiteral("minus_"))
                                       .replace(QLatin1Char('.'), QLatin1Char('_'))
                                       .toStdString();
        return row.param.angle < 0 ? digits : "plus_" + digits;
    });

}  // namespace
