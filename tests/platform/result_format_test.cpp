// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/result_format.h"

#include <gtest/gtest.h>

#include <string>

namespace trivane::platform {
namespace {

// Checks how results are turned into text with two decimals and the decimal separator of a given
// locale. A table run with the C locale fixes rounding and sign, and the locale tests then use
// German and Arabic to show that only the separator changes. The same separator is also checked
// for numbers that are already text and for its UTF-8 form, so that all numbers shown agree.
struct ResultCase {
    const char* name;
    // Most rows give a double literal, which converts to long double without change. The value
    // tested is therefore the double nearest to the number written, not the number itself.
    long double value;
    const char* expected;
};

void PrintTo(const ResultCase& c, std::ostream* os) {
    *os << c.name;
}

class ResultFormatTest : public ::testing::TestWithParam<ResultCase> {};

TEST_P(ResultFormatTest, FollowsTheTwoDecimalPattern) {
    EXPECT_EQ(formatTwoDecimals(GetParam().value, QLocale::c()),
              QString::fromLatin1(GetParam().expected));
}

// 0.125 is exactly representable and so a true tie: it goes away from zero to 0.13, where rounding
// to even would give 0.12. The double for 2.675 lies below the half and gives 2.67, the one for
// -0.005 lies slightly beyond it and gives -0.01. A result that rounds to zero loses its minus
// sign, as -0.004 shows.
INSTANTIATE_TEST_SUITE_P(
    Values, ResultFormatTest,
    ::testing::Values(ResultCase{"DoubleNearest2675IsBelowTheHalf", 2.675, "2.67"},
                      ResultCase{"HalfRoundsUp", 0.125, "0.13"},
                      ResultCase{"NegativeHalfRoundsAwayFromZero", -0.125, "-0.13"},
                      ResultCase{"TrailingZeroKept", 0.5, "0.50"},
                      ResultCase{"NoGrouping", 5000.0, "5000.00"},
                      ResultCase{"RoundsUpTheSecondDecimal", 12345.678, "12345.68"},
                      ResultCase{"TinyNegativeHasNoSign", -0.001, "0.00"},
                      ResultCase{"NegativeBelowTheHalfHasNoSign", -0.004, "0.00"},
                      ResultCase{"NegativeZeroHasNoSign", -0.0L, "0.00"},
                      ResultCase{"DoubleNearestMinus0005IsBeyondTheHalf", -0.005, "-0.01"}),
    [](const ::testing::TestParamInfo<ResultCase>& row) { return std::string(row.param.name); });

TEST(ResultFormatLocaleTest, UsesTheLocaleDecimalSeparatorWithoutGrouping) {
    const QLocale german(QLocale::German, QLocale::Germany);
    // German would group this as 1.234,57, so the missing point proves that grouping is off.
    EXPECT_EQ(formatTwoDecimals(1234.567L, german), QStringLiteral("1234,57"));
    EXPECT_EQ(formatTwoDecimals(-0.125L, german), QStringLiteral("-0,13"));
}

TEST(ResultFormatLocaleTest, CarriesASeparatorBeyondAscii) {
    const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
    const QString separator = arabic.decimalPoint();
    // Guards the test itself: with a plain ASCII separator from the locale data, the case beyond
    // ASCII would not be covered.
    ASSERT_TRUE(separator.size() != 1 || separator.front().unicode() >= 0x80)
        << "expected a non-ASCII separator, got " << separator.toStdString();
    // Only the separator comes from the locale; the digits stay 0 to 9 even for Arabic.
    EXPECT_EQ(formatTwoDecimals(1234.567L, arabic), QStringLiteral("1234") + separator + "57");
}

// What the windows write beside their results (times, axis ticks, the
// diagram) takes the same separator as the results.
TEST(ResultFormatLocaleTest, GivesOtherNumbersTheSameSeparator) {
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(withDecimalSeparator(QStringLiteral("-299.125"), german), QStringLiteral("-299,125"));
    // Without a decimal point there is nothing to replace, so whole numbers pass unchanged.
    EXPECT_EQ(withDecimalSeparator(QStringLiteral("5000"), german), QStringLiteral("5000"));
    EXPECT_EQ(decimalSeparatorUtf8(german), ",");
    EXPECT_EQ(withDecimalSeparator(QStringLiteral("0.5"), QLocale::c()), QStringLiteral("0.5"));
    EXPECT_EQ(decimalSeparatorUtf8(QLocale::c()), ".");

    const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
    const QString separator = arabic.decimalPoint();
    EXPECT_EQ(withDecimalSeparator(QStringLiteral("2.5"), arabic), "2" + separator + "5");
    // Reading the bytes back as UTF-8 must give the same separator, which may take more than one
    // byte.
    EXPECT_EQ(QString::fromStdString(decimalSeparatorUtf8(arabic)), separator);
}

}  // namespace
}  // namespace trivane::platform
