// SPDX-License-Identifier: GPL-3.0-or-later

#include "tools/cli/input.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using trivane::cli::parsePhasor;
using trivane::cli::PhasorSyntaxError;

struct FormCase {
    std::string name;
    std::string text;
    double magnitude;
    double angleDegrees;
};

void PrintTo(const FormCase& c, std::ostream* os) {
    *os << c.name;
}

class PhasorForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(PhasorForms, GiveMagnitudeAndAngleInDegrees) {
    const FormCase& tc = GetParam();
    const trivane::Phasor p = parsePhasor(tc.text);
    EXPECT_NEAR(p.magnitude, tc.magnitude, 1e-12) << tc.text;
    EXPECT_NEAR(p.angleDegrees, tc.angleDegrees, 1e-12) << tc.text;
}

INSTANTIATE_TEST_SUITE_P(
    Accepted, PhasorForms,
    ::testing::Values(
        FormCase{"Polar", "10@0", 10, 0}, FormCase{"PolarNegativeAngle", "10@-120", 10, -120},
        FormCase{"PolarBeyondOneTurnKept", "2.5@400.25", 2.5, 400.25},
        FormCase{"PolarExponentAndPlus", "+1e3@-1.5e1", 1000, -15},
        FormCase{"Rectangular", "3+j4", 5, 53.13010235415598},
        FormCase{"RectangularBothNegative", "-4-j6", 7.211102550927978, -123.69006752597979},
        FormCase{"RectangularExponentInRealPart", "1e-3-j1e-3", 1.4142135623730951e-3, -45},
        FormCase{"RealOnly", "3", 3, 0}, FormCase{"NegativeRealOnly", "-3", 3, 180},
        FormCase{"ImaginaryOnly", "j5", 5, 90}, FormCase{"NegativeImaginaryOnly", "-j2", 2, -90},
        FormCase{"ZeroHasAngleZero", "-0-j0", 0, 0}),
    [](const auto& info) { return info.param.name; });

struct ErrorCase {
    std::string name;
    std::string text;
    std::string message;
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.name;
}

class PhasorErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(PhasorErrors, NameTheArgumentAndTheProblem) {
    const ErrorCase& tc = GetParam();
    try {
        parsePhasor(tc.text);
        FAIL() << "accepted " << tc.text;
    } catch (const PhasorSyntaxError& error) {
        EXPECT_EQ(std::string(error.what()), tc.message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Refused, PhasorErrors,
    ::testing::Values(
        ErrorCase{"Empty", "",
                  R"("" is not a phasor: it is empty; write magnitude@degrees (10@-120) or )"
                  R"(re+jim (12+j24))"},
        ErrorCase{"Word", "ten",
                  R"("ten" is not a phasor: write magnitude@degrees (10@-120) or re+jim (12+j24))"},
        ErrorCase{"MissingAngle", "10@", R"("10@" is not a phasor: the angle "" is not a number)"},
        ErrorCase{"TextAngle", "10@east",
                  R"("10@east" is not a phasor: the angle "east" is not a number)"},
        ErrorCase{"TwoAts", "10@0@5",
                  R"("10@0@5" is not a phasor: the angle "0@5" is not a number)"},
        ErrorCase{"InfiniteMagnitude", "inf@0",
                  R"("inf@0" is not a phasor: the magnitude "inf" is not finite)"},
        ErrorCase{"NanAngle", "1@nan", R"("1@nan" is not a phasor: the angle "nan" is not finite)"},
        ErrorCase{"Overflow", "1e999@0",
                  R"("1e999@0" is not a phasor: the magnitude "1e999" is out of range)"},
        ErrorCase{
            "JAfterTheNumber", "12+24j",
            R"("12+24j" is not a phasor: write the imaginary part after +j or -j, as in 12+j24)"},
        ErrorCase{
            "SignAfterJ", "12+j-24",
            R"("12+j-24" is not a phasor: write the imaginary part after +j or -j, as in 12+j24)"},
        ErrorCase{
            "NoDigitsAfterJ", "12+j",
            R"("12+j" is not a phasor: write the imaginary part after +j or -j, as in 12+j24)"},
        ErrorCase{"BadRealPart", "x+j2",
                  R"("x+j2" is not a phasor: the real part "x" is not a number)"},
        ErrorCase{"RectangularTooLarge", "1.5e308+j1.5e308",
                  R"("1.5e308+j1.5e308" is not a phasor: its magnitude is out of range)"},
        ErrorCase{"ControlCharactersEscaped", "\x1b[2J",
                  R"("\x1B[2J" is not a phasor: write magnitude@degrees (10@-120) or re+jim )"
                  R"((12+j24))"}),
    [](const auto& info) { return info.param.name; });

TEST(NegativePhasorShield, GivesOptionLookalikesALeadingDigitAndLeavesTheRest) {
    const std::vector<std::string> shielded = trivane::cli::shieldNegativePhasors(
        {"-j2", "-.5@30", "-.5-j1", "-4-j6", "--input", "-f", "-junk", "10@0"});
    EXPECT_EQ(shielded, (std::vector<std::string>{"0-j2", "-0.5@30", "-0.5-j1", "-4-j6", "--input",
                                                  "-f", "-junk", "10@0"}));
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string original = std::vector<std::string>{"-j2", "-.5@30", "-.5-j1"}[i];
        EXPECT_EQ(parsePhasor(shielded[i]), parsePhasor(original)) << original;
    }
}

}  // namespace
