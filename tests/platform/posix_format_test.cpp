// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/posix_format.h"

#include <gtest/gtest.h>

#include <locale.h>
#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <system_error>

namespace trivane::platform {
namespace {

// Checks that formatPosix writes and scanPosixFloat reads numbers as printf and scanf do in the
// POSIX locale, whatever locale the process or thread has. Two tables cover conversions, rounding,
// special values and return codes; separate tests cover the cut at kMaxFormattedLength. The
// CommaLocaleTest fixture then switches the process to a German locale, repeats the conversions
// there and compares formatPosix with snprintf run under a "C" locale. It puts the saved locale
// back afterwards, as the setting is shared by the whole process.
struct FormatCase {
    const char* name;
    PrintfConversion conversion;
    int precision;
    double value;
    const char* units;
    const char* expected;
};

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

class FormatPosixTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatPosixTest, WritesAsPrintfInThePosixLocale) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(formatPosix(c.conversion, c.precision, c.value, c.units), c.expected);
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The double nearest to 2.675 lies just below it, so two decimals give 2.67. General uses the
// exponent form when the decimal exponent is below -4 or not below the precision: 5000 has
// exponent 3, so precision 2 gives 5e+03, while 0.0001 has exponent -4 and stays fixed. Precision
// 0 counts as 1 there, and a negative precision counts as not given, which means 6. Units are
// appended as plain text, so " %s%n" must come out unchanged.
INSTANTIATE_TEST_SUITE_P(
    Conversions, FormatPosixTest,
    ::testing::Values(
        FormatCase{"FixedTwoDecimals", PrintfConversion::Fixed, 2, 5000.0, "", "5000.00"},
        FormatCase{"ExponentTwoDecimals", PrintfConversion::Exponent, 2, 5000.0, "", "5.00e+03"},
        FormatCase{"GeneralTwoDigits", PrintfConversion::General, 2, 5000.0, "", "5e+03"},
        FormatCase{"FixedZeroPrecisionZero", PrintfConversion::Fixed, 0, 0.0, "", "0"},
        FormatCase{"UnitsFollowTheLastDigit", PrintfConversion::Fixed, 2, 5000.0, " V",
                   "5000.00 V"},
        FormatCase{"UnitsAfterExponent", PrintfConversion::Exponent, 1, -0.00025, "deg",
                   "-2.5e-04deg"},
        FormatCase{"FixedRoundsTheBinaryValue", PrintfConversion::Fixed, 2, 2.675, "", "2.67"},
        FormatCase{"ThreeDigitExponent", PrintfConversion::Exponent, 0, 1e300, "", "1e+300"},
        FormatCase{"GeneralDropsTrailingZeros", PrintfConversion::General, 6, 0.5, "", "0.5"},
        FormatCase{"GeneralSmallStaysFixed", PrintfConversion::General, 3, 0.0001, "", "0.0001"},
        FormatCase{"GeneralZeroPrecisionMeansOne", PrintfConversion::General, 0, 123.0, "",
                   "1e+02"},
        FormatCase{"NegativePrecisionMeansSix", PrintfConversion::Fixed, -1, 1.5, "", "1.500000"},
        FormatCase{"NotANumber", PrintfConversion::Fixed, 2, std::nan(""), " V", "nan V"},
        FormatCase{"NegativeInfinity", PrintfConversion::Exponent, 2, -kInfinity, "", "-inf"},
        FormatCase{"PercentInUnitsIsText", PrintfConversion::Fixed, 0, 7.0, " %s%n", "7 %s%n"}),
    [](const ::testing::TestParamInfo<FormatCase>& row) { return std::string(row.param.name); });

TEST(FormatPosixLengthTest, HugeFixedValueIsCutAtTheLimit) {
    const std::string text = formatPosix(PrintfConversion::Fixed, 2, 1e300, "");
    char full[400];
    // In fixed form 1e300 has 301 digits before the point, then the point and two decimals: 304
    // characters, which fit into the 400. to_chars uses no locale and writes no terminator, so the
    // length comes from result.ptr.
    const auto result = std::to_chars(full, full + sizeof full, 1e300, std::chars_format::fixed, 2);
    ASSERT_EQ(result.ec, std::errc());
    // Makes sure the text is really longer than the limit; otherwise the comparison below would
    // show nothing about cutting.
    ASSERT_GT(static_cast<std::size_t>(result.ptr - full), kMaxFormattedLength);
    EXPECT_EQ(text, std::string(full, kMaxFormattedLength));
}

TEST(FormatPosixLengthTest, LongUnitsAreCutAtTheLimit) {
    const std::string units(400, 'u');
    const std::string text = formatPosix(PrintfConversion::Fixed, 1, 2.5, units);
    // The limit covers number and units together: "2.5" takes 3 characters and the units get what
    // remains.
    EXPECT_EQ(text, "2.5" + units.substr(0, kMaxFormattedLength - 3));
}

TEST(FormatPosixLengthTest, LargePrecisionIsCutAtTheLimit) {
    const std::string text = formatPosix(PrintfConversion::Fixed, 1000, 1.0, "");
    // The two characters "1." come first, so kMaxFormattedLength - 2 of the 1000 zeros remain.
    EXPECT_EQ(text, "1." + std::string(kMaxFormattedLength - 2, '0'));
}

struct ScanCase {
    const char* name;
    const char* text;
    // Counted as sscanf does: 1 for a number read, 0 for text that is no number, EOF when the text
    // ends before anything could be converted.
    int converted;
    float value;  // expected when converted == 1
};

void PrintTo(const ScanCase& c, std::ostream* os) {
    *os << c.name;
}

class ScanPosixFloatTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanPosixFloatTest, ReadsAsScanfInThePosixLocale) {
    const ScanCase& c = GetParam();
    // No row expects 42, so finding it afterwards proves that a failed scan did not write to the
    // output.
    constexpr float kUntouched = 42.0F;
    float out = kUntouched;
    EXPECT_EQ(scanPosixFloat(c.text, out), c.converted);
    if (c.converted == 1) {
        // NaN compares unequal even to itself, so EXPECT_EQ could not pass for it.
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(out)) << out;
        } else {
            EXPECT_EQ(out, c.value);
        }
    } else {
        EXPECT_EQ(out, kUntouched);
    }
}

constexpr float kFloatInfinity = std::numeric_limits<float>::infinity();

// Reading stops at the first character that cannot belong to the number, so "2,5" gives 2 and
// "12abc" gives 12. 16777217 is 2^24 + 1, which a float cannot hold; the tie goes to the even
// neighbour 16777216. 1e40 is beyond the float range and gives infinity, yet still counts as
// converted. A lone sign gives 0, but blanks alone give EOF, because no character was left to
// reject.
INSTANTIATE_TEST_SUITE_P(
    Texts, ScanPosixFloatTest,
    ::testing::Values(ScanCase{"TrailingLettersIgnored", "12abc", 1, 12.0F},
                      ScanCase{"LeadingBlanksSkipped", "  7", 1, 7.0F},
                      ScanCase{"UnitsIgnored", "5000.00 V", 1, 5000.0F},
                      ScanCase{"Negative", "-1", 1, -1.0F},
                      ScanCase{"CommaEndsTheNumber", "2,5", 1, 2.0F},
                      ScanCase{"LeadingPoint", ".5", 1, 0.5F},
                      ScanCase{"Exponent", "1e3", 1, 1000.0F},
                      ScanCase{"SinglePrecisionRounding", "1234.567", 1, 1234.5670166015625F},
                      ScanCase{"BeyondTheSignificand", "16777217", 1, 16777216.0F},
                      ScanCase{"OverflowsToInfinity", "1e40", 1, kFloatInfinity},
                      ScanCase{"NotANumber", "nan", 1, std::numeric_limits<float>::quiet_NaN()},
                      ScanCase{"Infinity", "inf", 1, kFloatInfinity},
                      ScanCase{"Letters", "abc", 0, 0.0F}, ScanCase{"SignAlone", "-", 0, 0.0F},
                      ScanCase{"Empty", "", EOF, 0.0F}, ScanCase{"BlanksOnly", " \t ", EOF, 0.0F}),
    [](const ::testing::TestParamInfo<ScanCase>& row) { return std::string(row.param.name); });

// Runs the conversions with the process switched to a comma-decimal locale, as
// QApplication does for a German user. The locale must exist: a machine
// without it would let the fault go unseen, so that is a failure.
class CommaLocaleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With a null pointer setlocale only reports the current setting. The text is copied at
        // once, since the next setlocale call may overwrite it.
        saved_ = std::setlocale(LC_ALL, nullptr);
        ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
            << "locale de_DE.UTF-8 is missing; generate it with "
               "`localedef -i de_DE -f UTF-8 de_DE.UTF-8`";
        // A locale that exists could still write a point. The probe makes sure that plain printf
        // does use the comma, as otherwise the tests below would pass without testing anything.
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 2.5);
        ASSERT_STREQ(probe, "2,5") << "the C library does not use the comma here";
    }
    // Also runs when SetUp fails, so later tests get their old locale back in that case too.
    void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }

private:
    std::string saved_;
};

TEST_F(CommaLocaleTest, FormatsWithAPoint) {
    EXPECT_EQ(formatPosix(PrintfConversion::Fixed, 2, 2.5, " V"), "2.50 V");
    EXPECT_EQ(formatPosix(PrintfConversion::Exponent, 2, 2.5, ""), "2.50e+00");
    // 1234.5 has decimal exponent 3, which is not below the precision of 3, so the exponent form
    // is used here as well.
    EXPECT_EQ(formatPosix(PrintfConversion::General, 3, 1234.5, ""), "1.23e+03");
    EXPECT_EQ(formatPosix(PrintfConversion::General, 6, 0.25, ""), "0.25");
}

TEST_F(CommaLocaleTest, ScansWithAPoint) {
    float out = 0.0F;
    // A scan that followed the German locale would read 2.5 here. The expected 2 shows that the
    // comma ended the number.
    EXPECT_EQ(scanPosixFloat("2,5", out), 1);
    EXPECT_EQ(out, 2.0F);
    EXPECT_EQ(scanPosixFloat("2.5", out), 1);
    EXPECT_EQ(out, 2.5F);
}

// printf in a "C" locale_t of its own is the independent reference for text
// that formatPosix writes without any locale.
std::string printfInTheCLocale(const char* format, int precision, double value) {
    // uselocale changes the calling thread only, so the process stays in the German locale while
    // the reference text is made.
    const locale_t posix = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const locale_t previous = uselocale(posix);
    // The longest text needed is 1e300 with 1500 decimals: 301 + 1 + 1500 = 1802 characters. So
    // snprintf never cuts here, and the only cut is the one made below.
    std::string text(4096, '\0');
    const int length = std::snprintf(text.data(), text.size(), format, precision, value);
    // The previous locale must be back in use before the other is freed; a locale in use must not
    // be freed.
    uselocale(previous);
    freelocale(posix);
    // Applies the limit of formatPosix to the reference, so that long texts can be compared as
    // well.
    text.resize(std::min<std::size_t>(static_cast<std::size_t>(length), kMaxFormattedLength));
    return text;
}

TEST_F(CommaLocaleTest, AgreesWithPrintfInTheCLocaleOverARangeOfValues) {
    // Includes values with easily lost details: the sign of -0.0, 2.675 just below its decimal
    // value, the smallest denormal, and NaN.
    const double values[] = {0.0,
                             -0.0,
                             1.0,
                             -1.0,
                             0.1,
                             2.675,
                             1234.5670166015625,
                             5000.0,
                             -720.0,
                             1e-7,
                             123456789.125,
                             6.02214076e23,
                             1e300,
                             std::numeric_limits<double>::denorm_min(),
                             std::nan("")};
    // The star takes the precision from the argument list, so one format string serves every
    // precision.
    const std::pair<PrintfConversion, const char*> conversions[] = {
        {PrintfConversion::Fixed, "%.*f"},
        {PrintfConversion::Exponent, "%.*e"},
        {PrintfConversion::General, "%.*g"}};
    for (const auto& [conversion, format] : conversions) {
        for (const double value : values) {
            // -3 must act like a missing precision. 40 asks for far more digits than a double
            // needs to be unique, so the exact binary value has to be written out. 800 and 1500
            // reach the cut at the limit in fixed form.
            for (const int precision : {-3, 0, 3, 6, 9, 12, 40, 800, 1500}) {
                EXPECT_EQ(formatPosix(conversion, precision, value, ""),
                          printfInTheCLocale(format, precision, value))
                    << format << " value " << value << ", precision " << precision;
            }
        }
    }
}

TEST_F(CommaLocaleTest, LeavesTheThreadLocaleAsItFoundIt) {
    // A thread that chose its own locale keeps it after a conversion.
    const locale_t german = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
    // A null handle passed to uselocale would only query, and the test would then run on the
    // global locale without noticing.
    ASSERT_NE(german, static_cast<locale_t>(nullptr));
    const locale_t previous = uselocale(german);
    float out = 0.0F;
    formatPosix(PrintfConversion::Fixed, 1, 1.5, "");
    scanPosixFloat("1.5", out);
    // One call does both: it returns the locale in force after the conversions and puts the
    // earlier one back.
    const locale_t after = uselocale(previous);
    freelocale(german);
    EXPECT_EQ(after, german);

    // And a thread on the global locale stays on it.
    formatPosix(PrintfConversion::Fixed, 1, 1.5, "");
    // A null argument queries without changing anything. LC_GLOBAL_LOCALE is the answer for a
    // thread that has no locale of its own.
    EXPECT_EQ(uselocale(static_cast<locale_t>(nullptr)), LC_GLOBAL_LOCALE);
}

}  // namespace
}  // namespace trivane::platform
