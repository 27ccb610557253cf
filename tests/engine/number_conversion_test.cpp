// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/number_conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <string_view>

namespace {

using trivane::numberFromChars;
using trivane::numberToChars;

constexpr double kInf = std::numeric_limits<double>::infinity();

// The bits, so that -0 and 0 differ (std::bit_cast is missing from older libc++).
std::uint64_t bitsOf(double value) {
    // Copying the bytes is defined behaviour, where reading the double through a cast pointer
    // would break the aliasing rules.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Runs one conversion into a local buffer and returns what it wrote. The callers pass lambdas,
// because the name of an overloaded function cannot be deduced as a template argument.
template <typename Convert>
std::string textOf(Convert convert) {
    // Wide enough for the largest double in fixed form, whose integer part alone has 309 digits,
    // with the sign and the places used here.
    char text[1100];
    const auto [end, error] = convert(text, text + sizeof text);
    // An EXPECT, since an ASSERT returns without a value and cannot stand in a function that
    // returns a string.
    EXPECT_EQ(error, std::errc{});
    // The conversion writes no terminating zero, so the returned end pointer is what bounds the
    // text.
    return std::string(text, end);
}

std::string shortest(double value) {
    return textOf([&](char* f, char* l) { return numberToChars(f, l, value); });
}

// What the program writes with the shortest form: the record header's
// frequencies and rates, the diagram's scale. Fixed and scientific are chosen
// by length, fixed on a tie, and a whole number keeps its every digit.
struct ShortestCase {
    double value;
    std::string_view text;
};

class ShortestText : public ::testing::TestWithParam<ShortestCase> {};

TEST_P(ShortestText, IsTheShortestThatReadsBack) {
    EXPECT_EQ(shortest(GetParam().value), GetParam().text);
}

// The lengths decide. 10000 and 1e+04 both take five characters, so fixed wins the tie; 100000
// takes six against five for 1e+05. 0.00012 and 1.2e-04 tie at seven. 1.2345678901234567e20 takes
// 21 characters in fixed form against 22, and so shows digits beyond the shortest ones.
INSTANTIATE_TEST_SUITE_P(
    Numbers, ShortestText,
    ::testing::Values(ShortestCase{50, "50"}, ShortestCase{4800, "4800"},
                      ShortestCase{7678.48, "7678.48"}, ShortestCase{0.1, "0.1"},
                      ShortestCase{1.0 / 3, "0.3333333333333333"}, ShortestCase{-2.5, "-2.5"},
                      ShortestCase{0.0, "0"}, ShortestCase{-0.0, "-0"},
                      ShortestCase{10000, "10000"}, ShortestCase{100000, "1e+05"},
                      ShortestCase{123456, "123456"}, ShortestCase{0.001, "0.001"},
                      ShortestCase{0.0001, "1e-04"}, ShortestCase{0.00012, "0.00012"},
                      ShortestCase{1e20, "1e+20"}, ShortestCase{1e100, "1e+100"},
                      ShortestCase{1.2345678901234567e20, "123456789012345667584"},
                      ShortestCase{5e-324, "5e-324"},
                      ShortestCase{1.7976931348623157e308, "1.7976931348623157e+308"},
                      ShortestCase{kInf, "inf"}, ShortestCase{-kInf, "-inf"}));

// A given number of places, fixed or scientific, rounded once from the exact
// value with ties to even: 0.125 is exactly a tie, 2.675 is just below one.
struct PlacesCase {
    double value;
    std::chars_format format;
    // Counts the digits after the point in the fixed and scientific forms but the significant
    // digits in the general form: 1234567 with 3 gives 1.23e+06, and 0.0001234 with 2 gives
    // 0.00012.
    int precision;
    std::string_view text;
};

class PlacesText : public ::testing::TestWithParam<PlacesCase> {};

TEST_P(PlacesText, RoundsOnceFromTheExactValue) {
    const PlacesCase& c = GetParam();
    EXPECT_EQ(textOf([&](char* f, char* l) {
                  return numberToChars(f, l, c.value, c.format, c.precision);
              }),
              c.text);
}

constexpr auto kFixed = std::chars_format::fixed;
constexpr auto kScientific = std::chars_format::scientific;

// Both 0.125 and 0.375 are exact ties and go to the even digit, 0.12 and 0.38. This differs from
// formatDecimal, which gives 0.13 for 0.125 and drops the minus that -0.001 keeps here as -0.00.
INSTANTIATE_TEST_SUITE_P(
    Numbers, PlacesText,
    ::testing::Values(PlacesCase{0.125, kFixed, 2, "0.12"}, PlacesCase{0.375, kFixed, 2, "0.38"},
                      PlacesCase{2.675, kFixed, 2, "2.67"}, PlacesCase{-1.005, kFixed, 2, "-1.00"},
                      PlacesCase{-0.001, kFixed, 2, "-0.00"},
                      PlacesCase{1e21, kFixed, 0, "1000000000000000000000"},
                      PlacesCase{0.1, kFixed, 20, "0.10000000000000000555"},
                      PlacesCase{1.0 / 3, kScientific, 17, "3.33333333333333315e-01"},
                      PlacesCase{-6.02e23, kScientific, 2, "-6.02e+23"},
                      PlacesCase{0.0001234, std::chars_format::general, 2, "0.00012"},
                      PlacesCase{1234567.0, std::chars_format::general, 3, "1.23e+06"},
                      PlacesCase{kInf, kFixed, 2, "inf"}));

// The long double overloads keep every bit of a long double: a double times
// 100 (a percentage) is exact in its significand, and its expansion is not the
// double's.
TEST(LongDoubleText, KeepsTheDigitsADoubleWouldLose) {
    // The cast must come before the product. In double, 0.1 * 100 rounds to exactly 10 and the
    // tail is gone; in long double the 53 bits times 100 need at most 60 bits, which a 64-bit
    // significand holds.
    const long double percent = static_cast<long double>(0.1) * 100.0L;
    const std::string text =
        textOf([&](char* f, char* l) { return numberToChars(f, l, percent, kFixed, 40); });
    // These are the digits of the double nearest 0.1 with the point moved two places, cut by
    // rounding at the fortieth.
    EXPECT_EQ(text, "10.0000000000000005551115123125782702118158");
    const std::string scientific =
        textOf([&](char* f, char* l) { return numberToChars(f, l, percent, kScientific, 17); });
    EXPECT_EQ(scientific, "1.00000000000000006e+01");
}

// What reading gives: the number, where the text stops, and the three errors.
struct ReadCase {
    std::string_view text;
    std::errc error;
    // The characters up to the returned pointer: the whole number when it is out of range, none
    // when the text is no number.
    std::size_t consumed;
    double value;  ///< when error is none
};

class ReadNumber : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadNumber, AsTheStandardDefinesIt) {
    const ReadCase& c = GetParam();
    // Every row runs through both readers. The list deduces one pointer type, so the two must keep
    // the same signature.
    for (const auto read : {&trivane::numberFromChars, &trivane::fallback::numberFromChars}) {
        // No row expects -99, so a write on an error path would be noticed.
        double value = -99.0;
        const auto [end, error] = read(c.text.data(), c.text.data() + c.text.size(), value);
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(static_cast<std::size_t>(end - c.text.data()), c.consumed) << c.text;
        if (c.error == std::errc{}) {
            // Compared by bits because -0.0 == 0.0 holds and the row "-0" would pass without its
            // sign.
            EXPECT_EQ(bitsOf(value), bitsOf(c.value)) << c.text;
        } else {
            EXPECT_EQ(value, -99.0) << c.text << ": an error leaves the value alone";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, ReadNumber,
    ::testing::Values(ReadCase{"12.5", std::errc{}, 4, 12.5}, ReadCase{"-0", std::errc{}, 2, -0.0},
                      ReadCase{".5", std::errc{}, 2, 0.5}, ReadCase{"5.", std::errc{}, 2, 5.0},
                      ReadCase{"1e-3", std::errc{}, 4, 1e-3},
                      ReadCase{"2E+2x", std::errc{}, 4, 200}, ReadCase{"3e", std::errc{}, 1, 3.0},
                      ReadCase{"3e+", std::errc{}, 1, 3.0}, ReadCase{"7,5", std::errc{}, 1, 7.0},
                      ReadCase{"0.1000000000000000055511151231257827", std::errc{}, 36, 0.1},
                      ReadCase{"4.9e-324", std::errc{}, 8, 5e-324},
                      ReadCase{"-0.000", std::errc{}, 6, -0.0},
                      ReadCase{"-.5", std::errc{}, 3, -0.5}, ReadCase{"1.2.3", std::errc{}, 3, 1.2},
                      ReadCase{"0.000000000000001", std::errc{}, 17, 1e-15},
                      ReadCase{"9999999999999999", std::errc{}, 16, 1e16},
                      ReadCase{"0.30000000000000004", std::errc{}, 19, 0.30000000000000004},
                      ReadCase{"INF", std::errc{}, 3, kInf},
                      ReadCase{"-infinity", std::errc{}, 9, -kInf},
                      ReadCase{"infinit", std::errc{}, 3, kInf},
                      ReadCase{"1e400", std::errc::result_out_of_range, 5, 0},
                      ReadCase{"-1e400", std::errc::result_out_of_range, 6, 0},
                      ReadCase{"1e-400", std::errc::result_out_of_range, 6, 0},
                      ReadCase{"+1", std::errc::invalid_argument, 0, 0},
                      ReadCase{" 1", std::errc::invalid_argument, 0, 0},
                      ReadCase{".", std::errc::invalid_argument, 0, 0},
                      ReadCase{"-", std::errc::invalid_argument, 0, 0},
                      ReadCase{"", std::errc::invalid_argument, 0, 0},
                      ReadCase{"e5", std::errc::invalid_argument, 0, 0}));

TEST(ReadNumberNaN, ReadsWithAndWithoutItsPayload) {
    for (const std::string_view text : {"nan", "NaN(123_ab)", "-nan"}) {
        for (const auto read : {&trivane::numberFromChars, &trivane::fallback::numberFromChars}) {
            // Starts as a number, so the NaN seen below must have come from the reader.
            double value = 0.0;
            const auto [end, error] = read(text.data(), text.data() + text.size(), value);
            EXPECT_EQ(error, std::errc{}) << text;
            // The end pointer shows that the payload in brackets was consumed and not just the
            // first three letters.
            EXPECT_EQ(end, text.data() + text.size()) << text;
            EXPECT_TRUE(std::isnan(value)) << text;
            // A NaN has a sign bit that no comparison shows, so it is asked for directly.
            EXPECT_EQ(std::signbit(value), text.front() == '-') << text;
        }
    }
}

TEST(NumberText, ATooSmallBufferIsAnError) {
    // Four characters are too few for either text: 12345.5 needs seven and 1.500 needs five.
    char text[4];
    EXPECT_EQ(numberToChars(text, text + sizeof text, 12345.5).ec, std::errc::value_too_large);
    EXPECT_EQ(numberToChars(text, text + sizeof text, 1.5, kFixed, 3).ec,
              std::errc::value_too_large);
}

#if defined(__cpp_lib_to_chars)
// The reverse of bitsOf. Any 64 bits are accepted, so infinities, NaNs and subnormal numbers can
// come out.
double doubleOfBits(std::uint64_t bits) {
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::string fallbackShortest(double value) {
    return textOf([&](char* f, char* l) { return trivane::fallback::numberToChars(f, l, value); });
}

// Where the standard library has the floating-point overloads, the fallback
// that stands in for them elsewhere must write what they write, over doubles
// of every magnitude and the short decimals records are full of.
TEST(Fallback, WritesWhatTheStandardLibraryWrites) {
    std::mt19937_64 random(20240611);
    std::uniform_int_distribution<int> places(0, 20);
    for (int i = 0; i < 20000; ++i) {
        double value = doubleOfBits(random());
        if (i % 2 == 1) {
            value = static_cast<double>(static_cast<std::int64_t>(random() % 2000001) - 1000000) /
                    std::pow(10.0, static_cast<double>(random() % 8));
        }
        if (std::isnan(value)) {
            continue;
        }
        ASSERT_EQ(fallbackShortest(value), shortest(value)) << std::hexfloat << value;
        const int precision = places(random);
        for (const auto format : {kFixed, kScientific, std::chars_format::general}) {
            if (format == kFixed && std::fabs(value) > 1e30) {
                continue;  // every one of hundreds of digits: covered by the table
            }
            const auto withStd = [&](char* f, char* l) {
                return std::to_chars(f, l, value, format, precision);
            };
            const auto withFallback = [&](char* f, char* l) {
                return trivane::fallback::numberToChars(f, l, value, format, precision);
            };
            ASSERT_EQ(textOf(withFallback), textOf(withStd)) << std::hexfloat << value;
        }
        const std::string written = fallbackShortest(value);
        double fromStd = 0.0;
        double fromFallback = 0.0;
        std::from_chars(written.data(), written.data() + written.size(), fromStd);
        trivane::fallback::numberFromChars(written.data(), written.data() + written.size(),
                                           fromFallback);
        ASSERT_EQ(fromFallback, fromStd) << written;
    }
}

// Short decimals are read without the full reader: over every length around
// the limit of that path, every place of the point, signs, an exponent and
// what may follow a number, the value's bits and where reading stops must be
// the standard library's.
TEST(ReadShortDecimal, AsTheStandardLibraryReadsIt) {
    std::mt19937_64 random(20250103);
    constexpr std::string_view kEndings[] = {"", "", "", "x", ".", "e", "e3", "E-2", ",5", "-"};
    for (int i = 0; i < 200000; ++i) {
        std::string text = random() % 4 == 0 ? "-" : "";
        const std::size_t digits = random() % 19;
        const std::size_t point = random() % (digits + 2);
        for (std::size_t d = 0; d <= digits; ++d) {
            if (d == point) {
                text += '.';
            }
            if (d < digits) {
                // Zeros often, so that leading and trailing zeros and -0 come up.
                text += random() % 3 == 0 ? '0' : static_cast<char>('0' + random() % 10);
            }
        }
        text += kEndings[random() % std::size(kEndings)];
        double expected = -99.0;
        double value = -99.0;
        const char* const last = text.data() + text.size();
        const auto fromStd = std::from_chars(text.data(), last, expected);
        const auto read = numberFromChars(text.data(), last, value);
        ASSERT_EQ(read.ec, fromStd.ec) << text;
        ASSERT_EQ(read.ptr, fromStd.ptr) << text;
        ASSERT_EQ(bitsOf(value), bitsOf(expected)) << text;
    }
}
#endif

}  // namespace
