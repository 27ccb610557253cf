// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/phasor_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using trivane::NumberStatus;
using trivane::NumberSyntax;
using trivane::parsePhasor;
using trivane::PhasorSyntaxError;

constexpr NumberSyntax kPoint{};
constexpr NumberSyntax kComma{.decimalComma = true};

struct FormCase {
    std::string name;
    std::string text;
    NumberSyntax syntax;
    double magnitude;
    double angleDegrees;
};

void PrintTo(const FormCase& c, std::ostream* os) {
    *os << c.name;
}

class PhasorForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(PhasorForms, GiveMagnitudeAndAngleInDegrees) {
    const FormCase& tc = GetParam();
    const trivane::Phasor p = parsePhasor(tc.text, tc.syntax);
    EXPECT_NEAR(p.magnitude, tc.magnitude, 1e-12) << tc.text;
    EXPECT_NEAR(p.angleDegrees, tc.angleDegrees, 1e-12) << tc.text;
}

INSTANTIATE_TEST_SUITE_P(
    Accepted, PhasorForms,
    ::testing::Values(
        FormCase{"Polar", "10@0", kPoint, 10, 0},
        FormCase{"PolarNegativeAngle", "10@-120", kPoint, 10, -120},
        FormCase{"AngleSign", "10\u2220-120", kPoint, 10, -120},
        FormCase{"LessThanSign", "10<-120", kPoint, 10, -120},
        FormCase{"AngleWithDegreeSign", "10\u2220-120\u00B0", kPoint, 10, -120},
        FormCase{"UnicodeMinus", "10\u2220\u2212120", kPoint, 10, -120},
        FormCase{"NegativeMagnitudeKept", "-5@30", kPoint, -5, 30},
        FormCase{"PolarBeyondOneTurnKept", "2.5@400.25", kPoint, 2.5, 400.25},
        FormCase{"PolarExponentAndPlus", "+1e3@-1.5e1", kPoint, 1000, -15},
        FormCase{"DecimalComma", "10,5@-120,25", kComma, 10.5, -120.25},
        FormCase{"PointStillReadWithDecimalComma", "10.5@-120", kComma, 10.5, -120},
        FormCase{"Rectangular", "3+j4", kPoint, 5, 53.13010235415598},
        FormCase{"ImaginaryUnitAfter", "12+24i", kPoint, 26.832815729997478, 63.43494882292201},
        FormCase{"JAfterTheNumber", "12+24j", kPoint, 26.832815729997478, 63.43494882292201},
        FormCase{"RectangularUnicodeMinus", "3\u2212j4", kPoint, 5, -53.13010235415598},
        FormCase{"RectangularBothNegative", "-4-j6", kPoint, 7.211102550927978,
                 -123.69006752597979},
        FormCase{"RectangularExponentInRealPart", "1e-3-j1e-3", kPoint, 1.4142135623730951e-3, -45},
        FormCase{"RectangularDecimalComma", "0,5+j0,5", kComma, 0.7071067811865476, 45},
        FormCase{"RealOnly", "3", kPoint, 3, 0}, FormCase{"NegativeRealOnly", "-3", kPoint, 3, 180},
        FormCase{"ImaginaryOnly", "j5", kPoint, 5, 90},
        FormCase{"ImaginaryOnlyUnitAfter", "5i", kPoint, 5, 90},
        FormCase{"NegativeImaginaryOnly", "-j2", kPoint, 2, -90},
        FormCase{"ZeroHasAngleZero", "-0-j0", kPoint, 0, 0}),
    [](const auto& row) { return row.param.name; });

struct ErrorCase {
    std::string name;
    std::string text;
    NumberSyntax syntax;
    std::string message;
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.name;
}

class PhasorErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(PhasorErrors, NameTheTextAndTheProblem) {
    const ErrorCase& tc = GetParam();
    try {
        parsePhasor(tc.text, tc.syntax);
        FAIL() << "accepted " << tc.text;
    } catch (const PhasorSyntaxError& error) {
        EXPECT_EQ(std::string(error.what()), tc.message);
    }
}

constexpr const char* kForms =
    "write magnitude@degrees (10@-120, 10\u2220-120, 10<-120) or re+jim (12+j24, 12+24i)";
constexpr const char* kImaginary =
    "write the imaginary part as +j24 or +24i after the real part, as in 12+j24";

INSTANTIATE_TEST_SUITE_P(
    Refused, PhasorErrors,
    ::testing::Values(
        ErrorCase{"Empty", "", kPoint,
                  std::string(R"("" is not a phasor: it is empty; )") + kForms},
        ErrorCase{"Word", "ten", kPoint, std::string(R"("ten" is not a phasor: )") + kForms},
        ErrorCase{"MissingAngle", "10@", kPoint,
                  R"("10@" is not a phasor: the angle "" is not a number)"},
        ErrorCase{"TextAngle", "10\u2220east", kPoint,
                  "\"10\u2220east\" is not a phasor: the angle \"east\" is not a number"},
        ErrorCase{"TwoAngleSigns", "10@0@5", kPoint,
                  R"("10@0@5" is not a phasor: the angle "0@5" is not a number)"},
        ErrorCase{"CommaWithoutDecimalComma", "10,5@0", kPoint,
                  R"("10,5@0" is not a phasor: the magnitude "10,5" is not a number)"},
        ErrorCase{"InfiniteMagnitude", "inf@0", kPoint,
                  R"("inf@0" is not a phasor: the magnitude "inf" is not finite)"},
        ErrorCase{"NanAngle", "1@nan", kPoint,
                  R"("1@nan" is not a phasor: the angle "nan" is not finite)"},
        ErrorCase{"Overflow", "1e999@0", kPoint,
                  R"("1e999@0" is not a phasor: the magnitude "1e999" is out of range)"},
        ErrorCase{"MissingAngleSign", "10-120", kPoint,
                  std::string(R"("10-120" is not a phasor: )") + kImaginary},
        ErrorCase{"SignAfterJ", "12+j-24", kPoint,
                  std::string(R"("12+j-24" is not a phasor: )") + kImaginary},
        ErrorCase{"NoDigitsAfterJ", "12+j", kPoint,
                  std::string(R"("12+j" is not a phasor: )") + kImaginary},
        ErrorCase{"BadRealPart", "x+j2", kPoint,
                  R"("x+j2" is not a phasor: the real part "x" is not a number)"},
        ErrorCase{"RectangularTooLarge", "1.5e308+j1.5e308", kPoint,
                  R"("1.5e308+j1.5e308" is not a phasor: its magnitude is out of range)"},
        ErrorCase{"ControlCharactersEscaped", "\x1b[2J", kPoint,
                  std::string(R"("\x1B[2J" is not a phasor: )") + kForms},
        ErrorCase{"BidiOverrideEscaped", "\u202E01@0", kPoint,
                  R"("\xE2\x80\xAE01@0" is not a phasor: the magnitude "\xE2\x80\xAE01" is )"
                  R"(not a number)"}),
    [](const auto& row) { return row.param.name; });

TEST(NumberText, ReadsEveryMinusAndTheChosenDecimalPoint) {
    EXPECT_EQ(trivane::readNumber("\u22122.5").value, -2.5);
    EXPECT_EQ(trivane::readNumber("2,5", kComma).value, 2.5);
    EXPECT_EQ(trivane::readNumber("2,5").status, NumberStatus::NotANumber);
    EXPECT_EQ(trivane::readNumber("+-2").status, NumberStatus::NotANumber);
    EXPECT_EQ(trivane::readNumber("1<2").status, NumberStatus::NotANumber);
    EXPECT_EQ(trivane::readNumber("1e400").status, NumberStatus::OutOfRange);
}

}  // namespace
