#include "engine/decimal_format.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

struct FormatCase {
    std::string name;
    long double value;
    int decimals;
    std::string expected;
};

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

class DecimalFormat : public ::testing::TestWithParam<FormatCase> {};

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
    [](const auto& info) { return info.param.name; });

TEST(DecimalFormat, UsesTheGivenDecimalSeparator) {
    EXPECT_EQ(trivane::formatDecimal(1234.5, 2, ','), "1234,50");
}

TEST(DecimalFormat, NamesNonFiniteValues) {
    EXPECT_EQ(trivane::formatDecimal(std::numeric_limits<double>::quiet_NaN(), 2), "NaN");
    EXPECT_EQ(trivane::formatDecimal(std::numeric_limits<double>::infinity(), 2), "INF");
    EXPECT_EQ(trivane::formatDecimal(-std::numeric_limits<double>::infinity(), 2), "-INF");
}

}  // namespace
