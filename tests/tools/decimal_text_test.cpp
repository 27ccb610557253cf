/*
 * Checks that appendDecimal writes the same digits as formatDecimal, the slower reference for how
 * numbers are shown. Fixed examples pin down the rule itself, then random values near rounding
 * halves and across many magnitudes, and finally non-finite and very wide ones, go through both
 * routines and are compared as text.
 */
#include "tools/cli/decimal_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "engine/decimal_format.h"

namespace {

// Starts from a string that already holds seven characters and cuts them off again, so a routine
// that replaced the text instead of appending would lose digits here or make substr throw.
std::string viaShortcut(long double value, int decimals) {
    std::string text = "prefix:";
    trivane::cli::appendDecimal(text, value, decimals);
    return text.substr(7);
}

// Every value is checked against the display rule's own routine; the
// shortcut must never produce different digits.
void expectSameAsDisplayRule(long double value, int decimals) {
    // A failed ASSERT leaves only this function, so the calling loop goes on to its next value.
    // The hexfloat form shows the exact double, which a rounded decimal could hide.
    ASSERT_EQ(viaShortcut(value, decimals), trivane::formatDecimal(value, decimals))
        << "value " << static_cast<double>(value) << " (" << std::hexfloat
        << static_cast<double>(value) << std::defaultfloat << "), decimals " << decimals;
}

// 2.675 is stored slightly below its decimal value and gives 2.67, while 0.125 is exact and its
// half goes away from zero, to 0.13. A negative value that rounds to zero loses its minus sign.
TEST(AppendDecimal, MatchesTheDisplayRuleOnItsOwnExamples) {
    const double beyondMinusHalfCent = std::nextafter(-0.005, -1.0);
    const struct {
        long double value;
        const char* text;
    } examples[] = {{2.675, "2.67"},   {0.125, "0.13"},
                    {-0.125, "-0.13"}, {0.5, "0.50"},
                    {5000, "5000.00"}, {12345.678, "12345.68"},
                    {-0.001, "0.00"},  {-0.004, "0.00"},
                    {-0.0, "0.00"},    {beyondMinusHalfCent, "-0.01"}};
    for (const auto& example : examples) {
        EXPECT_EQ(viaShortcut(example.value, 2), example.text)
            << static_cast<double>(example.value);
    }
}

TEST(AppendDecimal, MatchesTheDisplayRuleAtHalvesAndAcrossMagnitudes) {
    // The fixed seed repeats the same values on each run with a given standard library, so a
    // failure can be reproduced.
    std::mt19937_64 random(20240611);
    std::uniform_int_distribution<int> decimalsOf(0, 10);
    std::uniform_real_distribution<double> exponentOf(-12.0, 22.0);
    for (int i = 0; i < 200000; ++i) {
        const int decimals = decimalsOf(random);
        // Values at and a few units in the last place around a half of the
        // last shown place, where the two roundings could disagree.
        const double half =
            (static_cast<double>(random() % 2000001) - 1000000.0 + 0.5) / std::pow(10.0, decimals);
        // Three doubles above the half when i is odd, three below when it is even. With 2
        // decimals, a draw of 1000267 gives 267.5 / 100 = 2.675 as the half.
        double nearHalf = half;
        for (int step = 0; step < 3; ++step) {
            nearHalf = std::nextafter(nearHalf, (i % 2 != 0) ? 1e300 : -1e300);
        }
        expectSameAsDisplayRule(half, decimals);
        expectSameAsDisplayRule(nearHalf, decimals);
        const double anyValue = std::pow(10.0, exponentOf(random)) * ((i % 3 == 0) ? -1 : 1);
        expectSameAsDisplayRule(anyValue, decimals);
        // The percentage is formed in long double, beyond double's precision.
        expectSameAsDisplayRule(static_cast<long double>(anyValue) * 100.0L, decimals);
    }
}

// At 14 places, -123456789012.345 needs 26 digits, more than a 64-bit integer holds. Comparing
// text lets NaN be checked like the rest, though it is unequal to itself as a number.
TEST(AppendDecimal, LeavesNonFiniteAndWideValuesToTheDisplayRule) {
    for (const long double value :
         {std::numeric_limits<long double>::quiet_NaN(),
          std::numeric_limits<long double>::infinity(),
          -std::numeric_limits<long double>::infinity(), 1e300L, -123456789012.345L}) {
        for (const int decimals : {0, 2, 14}) {
            expectSameAsDisplayRule(value, decimals);
        }
    }
}

}  // namespace
