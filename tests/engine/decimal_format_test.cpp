// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/decimal_format.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "engine/sequence_components.h"

namespace {

// One row of the table. The value is a long double, so a row written as a double, such as 2.675,
// keeps the double's own error when it is widened, while a row with the L suffix starts from the
// nearest long double.
struct FormatCase {
    // Becomes part of the test's name through the lambda that closes the table, so it must be
    // unique there and hold letters, digits and underscores only.
    std::string name;
    long double value;
    int decimals;
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type; without it a failure would print the row as raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

class DecimalFormat : public ::testing::TestWithParam<FormatCase> {};

// Two roundings follow each other: first to 18 significant digits, then to the places asked for.
// The first one shows where more places are wanted than it leaves: 0.1 as a double is
// 0.10000000000000000555…, 18 digits make that 0.100000000000000006, and 20 places add two zeros.
TEST_P(DecimalFormat, RoundsHalvesAwayFromZeroAfter18Digits) {
    const FormatCase& tc = GetParam();
    EXPECT_EQ(trivane::formatDecimal(tc.value, tc.decimals), tc.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Results, DecimalFormat,
    ::testing::Values(
        // 2.675 as a double lies just below 2.675; 18 digits keep that.
        FormatCase{"NearestDoubleBelowAHalf", 2.675, 2, "2.67"},
        FormatCase{"ExactHalfRoundsUp", 0.125, 2, "0.13"},
        FormatCase{"NegativeHalfRoundsAwayFromZero", -0.125, 2, "-0.13"},
        FormatCase{"TrailingZerosKept", 0.5, 2, "0.50"},
        FormatCase{"AllIntegerDigits", 5000, 2, "5000.00"},
        FormatCase{"NoGrouping", 12345.678, 2, "12345.68"},
        FormatCase{"SmallNegativeLosesItsSign", -0.001, 2, "0.00"},
        FormatCase{"NegativeJustAboveTheHalf", -0.004, 2, "0.00"},
        FormatCase{"NegativeZero", -0.0L, 2, "0.00"},
        FormatCase{"NearestDoubleBeyondMinusHalfCent", -0.005, 2, "-0.01"},
        FormatCase{"Zero", 0, 2, "0.00"}, FormatCase{"CarryIntoANewDigit", 999.995L, 2, "1000.00"},
        FormatCase{"PercentOfAnExactDouble", 0.2L * 100, 2, "20.00"},
        FormatCase{"FoldedAngleJustBelowZero", 359.99 - 360.0, 2, "-0.01"},
        FormatCase{"MorePlaces", 5.0L / 3, 6, "1.666667"}, FormatCase{"NoPlaces", 2.5, 0, "3"},
        FormatCase{"BeyondEighteenDigitsPadsWithZeros", 0.1, 20, "0.10000000000000000600"},
        FormatCase{"LargeValueInFull", 1e20L, 2, "100000000000000000000.00"}),
    [](const auto& row) { return row.param.name; });

TEST(DecimalFormat, UsesTheGivenDecimalSeparator) {
    EXPECT_EQ(trivane::formatDecimal(1234.5, 2, ','), "1234,50");
}

// The number of places has no effect here, and an infinity keeps its sign.
TEST(DecimalFormat, NamesNonFiniteValues) {
    EXPECT_EQ(trivane::formatDecimal(std::numeric_limits<double>::quiet_NaN(), 2), "NaN");
    EXPECT_EQ(trivane::formatDecimal(std::numeric_limits<double>::infinity(), 2), "INF");
    EXPECT_EQ(trivane::formatDecimal(-std::numeric_limits<double>::infinity(), 2), "-INF");
}

// Nothing is cleared or put between two calls, so 0.13 and -7,0 stand directly side by side.
TEST(DecimalFormat, AppendsAfterWhatTheBufferHolds) {
    std::string text = "u = ";
    trivane::appendDecimal(text, 0.125, 2);
    trivane::appendDecimal(text, -7.0, 1, ',');
    EXPECT_EQ(text, "u = 0.13-7,0");
}

// The fast path must never give other digits than the exact routine.
std::string exactly(long double value, int decimals, char decimalPoint = '.') {
    std::string text;
    trivane::appendDecimalExactly(text, value, decimals, decimalPoint);
    return text;
}

// An ASSERT leaves only this helper, so the loops that call it go on after a mismatch. The
// hexadecimal form in the message shows the exact bits of the value as a double, since a decimal
// print could hide which side of a half it is on.
void expectSameAsExactRoutine(long double value, int decimals) {
    ASSERT_EQ(trivane::formatDecimal(value, decimals), exactly(value, decimals))
        << "value " << static_cast<double>(value) << " (" << std::hexfloat
        << static_cast<double>(value) << std::defaultfloat << "), decimals " << decimals;
}

TEST(DecimalFormatFastPath, MatchesTheExactRoutineOnItsOwnExamples) {
    for (const FormatCase& example :
         {FormatCase{"", 2.675, 2, "2.67"}, FormatCase{"", 0.125, 2, "0.13"},
          FormatCase{"", -0.125, 2, "-0.13"}, FormatCase{"", -0.004, 2, "0.00"},
          FormatCase{"", -0.0L, 2, "0.00"}, FormatCase{"", 999.995L, 2, "1000.00"},
          FormatCase{"", 5.0L / 3, 6, "1.666667"}, FormatCase{"", 2.5, 0, "3"},
          FormatCase{"", 123.456789012, 9, "123.456789012"},
          // The longest text the fast path writes: 13 digits, a point and a sign.
          FormatCase{"", -999.9999999996L, 9, "-1000.000000000"}}) {
        EXPECT_EQ(exactly(example.value, example.decimals), example.expected);
        EXPECT_EQ(trivane::formatDecimal(example.value, example.decimals), example.expected);
    }
    EXPECT_EQ(trivane::formatDecimal(-0.125, 2, ','), exactly(-0.125, 2, ','));
}

TEST(DecimalFormatFastPath, MatchesTheExactRoutineAtHalvesAndAcrossMagnitudes) {
    // A fixed seed makes the engine give the same numbers in every run, so a failure can be
    // repeated.
    std::mt19937_64 random(20240611);
    std::uniform_int_distribution<int> decimalsOf(0, 10);
    std::uniform_real_distribution<double> exponentOf(-12.0, 22.0);
    for (int i = 0; i < 200000; ++i) {
        const int decimals = decimalsOf(random);
        // Values at and a few units in the last place around a half of the
        // last shown place, where the two roundings could disagree.
        const double half =
            (static_cast<double>(random() % 2000001) - 1000000.0 + 0.5) / std::pow(10.0, decimals);
        // A draw of 1000012 with two decimals gives 12.5 / 100 = 0.125, a half of the second
        // place. Three steps to the neighbouring double then move off it, upwards for odd i and
        // downwards for even i; 1e300 only sets the direction.
        double nearHalf = half;
        for (int step = 0; step < 3; ++step) {
            nearHalf = std::nextafter(nearHalf, (i % 2 != 0) ? 1e300 : -1e300);
        }
        expectSameAsExactRoutine(half, decimals);
        expectSameAsExactRoutine(nearHalf, decimals);
        // Drawing the exponent evenly spreads the values over 1e-12 to 1e22, where a direct draw
        // would give almost nothing but large ones.
        const double anyValue = std::pow(10.0, exponentOf(random)) * ((i % 3 == 0) ? -1 : 1);
        expectSameAsExactRoutine(anyValue, decimals);
        // A percentage is formed in long double, beyond double's precision.
        expectSameAsExactRoutine(trivane::toPercent(anyValue), decimals);
    }
}

// Just below the fast path's limit the double scaling is at its coarsest.
TEST(DecimalFormatFastPath, MatchesTheExactRoutineAtTheEdgeOfItsRange) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> mantissa(0.9, 1.0);
    for (int decimals = 0; decimals <= 9; ++decimals) {
        // The limit applies to the value after scaling, so it shrinks with the places: 1e12 for
        // none, 1e10 for two. Scaled values between 0.9e12 and 1e12 lie 2^-13, about 0.00012,
        // apart as doubles.
        const double limit = 1e12 / std::pow(10.0, decimals);
        for (int i = 0; i < 20000; ++i) {
            expectSameAsExactRoutine(limit * mantissa(random), decimals);
            // Halves of the last place near the limit.
            const double half = (std::floor(limit * mantissa(random)) + 0.5);
            expectSameAsExactRoutine(half / std::pow(10.0, decimals), decimals);
        }
    }
}

// The fast path's margin around a half is relative to the scaled value, a few
// units in the last place of a double wide: the values that it decides
// nearest to a half lie some steps of a double, and many more of a long
// double, beside one. Each row walks outwards from the halves just above a
// number of whole units, in both roundings; the fast path forms its digits
// in 32 bits up to 2^32 - 1 units and in 64 above, so some rows cross there.
struct TieMarginCase {
    std::string name;
    double wholeUnits;
    int decimals;
};

void PrintTo(const TieMarginCase& c, std::ostream* os) {
    *os << c.name;
}

class DecimalFormatTieMargin : public ::testing::TestWithParam<TieMarginCase> {};

void expectSameAsExactRoutineInBothRoundings(long double value, int decimals) {
    for (const trivane::Rounding rounding :
         {trivane::Rounding::LikeWindow, trivane::Rounding::Once}) {
        std::string exact;
        trivane::appendDecimalExactly(exact, value, decimals, '.', rounding);
        ASSERT_EQ(trivane::formatDecimal(value, decimals, '.', rounding), exact)
            << "value " << std::hexfloat << value << std::defaultfloat << ", decimals " << decimals
            << (rounding == trivane::Rounding::Once ? ", once" : ", like the window");
    }
}

TEST_P(DecimalFormatTieMargin, MatchesTheExactRoutineStepByStepBesideAHalf) {
    const TieMarginCase& tc = GetParam();
    const double scale = std::pow(10.0, tc.decimals);
    for (double units = tc.wholeUnits; units < tc.wholeUnits + 40; ++units) {
        for (const double direction : {1e300, -1e300}) {
            // The half as a double, and steps of a double from it.
            double nearHalf = (units + 0.5) / scale;
            for (int step = 0; step <= 24; ++step) {
                expectSameAsExactRoutineInBothRoundings(nearHalf, tc.decimals);
                expectSameAsExactRoutineInBothRoundings(-nearHalf, tc.decimals);
                nearHalf = std::nextafter(nearHalf, direction);
            }
            // The half as a long double, and ever longer strides of a long
            // double from it, out to several steps of a double.
            const long double half = (static_cast<long double>(units) + 0.5L) / scale;
            for (long double stride = std::numeric_limits<long double>::epsilon() / 4;
                 stride < 64 * std::numeric_limits<double>::epsilon(); stride *= 1.5L) {
                expectSameAsExactRoutineInBothRoundings(
                    half + std::copysign(stride * half, direction), tc.decimals);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Halves, DecimalFormatTieMargin,
                         ::testing::Values(TieMarginCase{"FirstUnitsNoPlaces", 0, 0},
                                           TieMarginCase{"FirstUnitsTwoPlaces", 0, 2},
                                           TieMarginCase{"MeterReadingTwoPlaces", 124806, 2},
                                           TieMarginCase{"MeterReadingSixPlaces", 1248061234, 6},
                                           TieMarginCase{"PercentNinePlaces", 66561234567, 9},
                                           TieMarginCase{"PowerOfTwoUnits", 1 << 30, 2},
                                           TieMarginCase{"Across32BitsNoPlaces", 4294967275, 0},
                                           TieMarginCase{"Across32BitsTwoPlaces", 4294967275, 2},
                                           TieMarginCase{"Across32BitsNinePlaces", 4294967275, 9},
                                           TieMarginCase{"LimitNoPlaces", 999999999900, 0},
                                           TieMarginCase{"LimitNinePlaces", 999999999900, 9}),
                         [](const auto& row) { return row.param.name; });

TEST(DecimalFormatFastPath, LeavesNonFiniteAndWideValuesToTheExactRoutine) {
    for (const long double value :
         {std::numeric_limits<long double>::quiet_NaN(),
          std::numeric_limits<long double>::infinity(),
          -std::numeric_limits<long double>::infinity(), 1e300L, -123456789012.345L}) {
        // With no places -123456789012.345 is still below the limit of 1e12; with two it scales to
        // about 1.2e13 and is beyond it. Comparing texts lets NaN be checked like the rest.
        for (const int decimals : {0, 2, 9, 14}) {
            expectSameAsExactRoutine(value, decimals);
        }
    }
}

}  // namespace

namespace {

struct RoundOnceCase {
    std::string name;
    long double value;
    int decimals;
    // The result when the value passes through 18 digits first; the field after it holds the
    // result of a single rounding.
    std::string likeWindow;
    std::string once;
};

void PrintTo(const RoundOnceCase& c, std::ostream* os) {
    *os << c.name;
}

class RoundingOnce : public ::testing::TestWithParam<RoundOnceCase> {};

// Where the 18 digits already decide the last place, rounding once from the
// exact value differs; everywhere else the two agree.
TEST_P(RoundingOnce, DecidesFromTheExactValue) {
    const RoundOnceCase& tc = GetParam();
    using trivane::Rounding;
    // In the first row 18 digits leave 309.386135857794500, an exact half of the twelfth place,
    // which goes up to …795. The exact value ends in …49977 and stays below the half, so one
    // rounding gives …794.
    EXPECT_EQ(trivane::formatDecimal(tc.value, tc.decimals, '.', Rounding::LikeWindow),
              tc.likeWindow);
    EXPECT_EQ(trivane::formatDecimal(tc.value, tc.decimals, '.', Rounding::Once), tc.once);
}

INSTANTIATE_TEST_SUITE_P(
    Values, RoundingOnce,
    ::testing::Values(
        // I0 of 928.1584075733836@0 0 0: the double is 309.38613585779449977…,
        // which 18 digits make …794500.
        RoundOnceCase{"TwelvePlacesBelowAHalf", 928.1584075733836 / 3.0, 12, "309.386135857795",
                      "309.386135857794"},
        RoundOnceCase{"ExactHalfStillAwayFromZero", 0.125, 2, "0.13", "0.13"},
        RoundOnceCase{"NegativeExactHalf", -2.5, 0, "-3", "-3"},
        RoundOnceCase{"TinyNegativeLosesItsSign", -1e-300L, 12, "0.000000000000", "0.000000000000"},
        RoundOnceCase{"CarryIntoANewDigit", 9.9999999999999999L, 12, "10.000000000000",
                      "10.000000000000"},
        RoundOnceCase{"HugeValueInFull", 1e20L, 10, "100000000000000000000.0000000000",
                      "100000000000000000000.0000000000"},
        RoundOnceCase{"SmallValueManyPlaces", 0.1L, 15, "0.100000000000000", "0.100000000000000"}),
    [](const auto& row) { return row.param.name; });

}  // namespace

namespace {

// The buffer forms that a row of numbers is written with: where they decide
// a value, the text must be appendDecimal's to the byte, in no more than the
// room they claim; where they cannot, they must say so.
constexpr char kUntouched = '\x7f';

struct ShortText {
    bool decided = false;
    std::string text;
};

template <typename Writer>
ShortText writeShort(Writer write) {
    std::array<char, trivane::kShortDecimalRoom + 8> buffer;
    buffer.fill(kUntouched);
    const char* const end = write(buffer.data());
    for (std::size_t i = trivane::kShortDecimalRoom; i < buffer.size(); ++i) {
        EXPECT_EQ(buffer[i], kUntouched) << "written past the room, at byte " << i;
    }
    if (end == nullptr) {
        return {};
    }
    return {true, std::string(buffer.data(), static_cast<std::size_t>(end - buffer.data()))};
}

void expectShortFormsLikeAppendDecimal(double value, int decimals) {
    using trivane::Rounding;
    const ShortText figure =
        writeShort([&](char* first) { return trivane::writeShortDecimal(first, value, decimals); });
    if (figure.decided) {
        ASSERT_EQ(figure.text, exactly(value, decimals))
            << "figure " << std::hexfloat << value << std::defaultfloat << ", decimals "
            << decimals;
    }
    const ShortText percent =
        writeShort([&](char* first) { return trivane::writeShortPercent(first, value, decimals); });
    if (percent.decided) {
        std::string exact;
        trivane::appendDecimalExactly(exact, trivane::toPercent(value), decimals, '.',
                                      Rounding::Once);
        ASSERT_EQ(percent.text, exact) << "percentage of " << std::hexfloat << value
                                       << std::defaultfloat << ", decimals " << decimals;
    }
}

TEST(ShortDecimal, WritesAppendDecimalsTextOrLeavesTheValueToIt) {
    std::mt19937_64 random(31);
    std::uniform_int_distribution<int> decimalsOf(0, 9);
    std::uniform_real_distribution<double> exponentOf(-12.0, 14.0);
    for (int i = 0; i < 50000; ++i) {
        const int decimals = decimalsOf(random);
        const double anyValue = std::pow(10.0, exponentOf(random)) * ((i % 3 == 0) ? -1 : 1);
        expectShortFormsLikeAppendDecimal(anyValue, decimals);
        // Halves of the last place, of a figure and of a percentage, and
        // steps of a double beside them.
        for (const int shift : {0, 2}) {
            double nearHalf = (static_cast<double>(random() % 2000001) - 1000000.0 + 0.5) /
                              std::pow(10.0, decimals + shift);
            for (int step = 0; step < 4; ++step) {
                expectShortFormsLikeAppendDecimal(nearHalf, decimals);
                nearHalf = std::nextafter(nearHalf, (i % 2 != 0) ? 1e300 : -1e300);
            }
        }
    }
}

struct ShortCase {
    std::string name;
    double value;
    int decimals;
    bool percent;
    std::optional<std::string> expected;  // none: left to the exact routine
};

void PrintTo(const ShortCase& c, std::ostream* os) {
    *os << c.name;
}

class ShortDecimalCases : public ::testing::TestWithParam<ShortCase> {};

// What a batch row holds must be decided here, or every row would take the
// exact routine's hundredfold cost.
TEST_P(ShortDecimalCases, DecidesTheUsualValuesAndNoOthers) {
    const ShortCase& tc = GetParam();
    const ShortText written = writeShort([&](char* first) {
        return tc.percent ? trivane::writeShortPercent(first, tc.value, tc.decimals)
                          : trivane::writeShortDecimal(first, tc.value, tc.decimals);
    });
    if (tc.expected) {
        ASSERT_TRUE(written.decided);
        EXPECT_EQ(written.text, *tc.expected);
    } else {
        EXPECT_FALSE(written.decided) << written.text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, ShortDecimalCases,
    ::testing::Values(
        ShortCase{"Magnitude", 1248.0625, 2, false, "1248.06"},
        ShortCase{"NegativeAngle", -133.4875, 2, false, "-133.49"},
        ShortCase{"NegativeBelowOne", -0.81, 2, false, "-0.81"},
        ShortCase{"NegativeRoundingToZero", -0.004, 2, false, "0.00"},
        ShortCase{"NegativeZero", -0.0, 2, false, "0.00"},
        ShortCase{"NoPlaces", 2.6, 0, false, "3"},
        ShortCase{"CarryIntoANewDigit", 999.996, 2, false, "1000.00"},
        ShortCase{"Percentage", 0.665612, 2, true, "66.56"},
        ShortCase{"NegativePercentage", -0.00125, 1, true, "-0.1"},
        ShortCase{"WholeUnitsAbove32Bits", 123456789.126, 2, false, "123456789.13"},
        // The longest text: 13 digits, a point and a sign.
        ShortCase{"LongestText", -999.9999999996, 9, false, "-1000.000000000"},
        ShortCase{"PercentNinePlaces", 0.012345678901234, 9, true, "1.234567890"},
        ShortCase{"TooManyPlaces", 1.5, 10, false, std::nullopt},
        ShortCase{"NegativePlaces", 1.5, -1, false, std::nullopt},
        ShortCase{"BeyondTheLimit", 1e12, 0, false, std::nullopt},
        ShortCase{"PercentBeyondTheLimit", 1e10, 2, true, std::nullopt},
        ShortCase{"ExactHalf", 0.125, 2, false, std::nullopt},
        ShortCase{"NotANumber", std::numeric_limits<double>::quiet_NaN(), 2, false, std::nullopt},
        ShortCase{"Infinity", std::numeric_limits<double>::infinity(), 2, true, std::nullopt}),
    [](const auto& row) { return row.param.name; });

TEST(ShortDecimal, UsesTheGivenDecimalSeparator) {
    const ShortText written =
        writeShort([](char* first) { return trivane::writeShortDecimal(first, 1234.5, 2, ','); });
    EXPECT_EQ(written.text, "1234,50");
}

}  // namespace
