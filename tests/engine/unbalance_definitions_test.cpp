// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/unbalance_definitions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace {

using trivane::ArithmeticFault;
using trivane::Phasor;

// Checks the unbalance ratios and the tripled zero- and negative-sequence phasors against figures
// worked by hand. One table of phase sets feeds two parameterised tests: the first compares both
// ratios and both phasors, the second passes the same phases in rotated order and expects the same
// ratios. Both go through small comparison helpers. An empty optional in a row means that the
// ratio has no value for that set. Separate tests at the end cover input that must throw instead
// of giving a result.
struct DefinitionsCase {
    std::string name;
    Phasor a, b, c;
    std::optional<double> lvur;
    std::optional<double> pvur;
    Phasor threeI0;
    Phasor threeI2;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name with a
// failure; otherwise it would fall back to dumping the struct's bytes.
void PrintTo(const DefinitionsCase& c, std::ostream* os) {
    *os << c.name;
}

class UnbalanceDefinitions : public ::testing::TestWithParam<DefinitionsCase> {};

// The expectations are worked by hand to about six digits.
constexpr double kRatioTolerance = 1e-5;
constexpr double kMagnitudeTolerance = 1e-3;
// In degrees. An expected 66.54 may be off by 0.005 from rounding, which leaves about half of this
// for the calculation.
constexpr double kAngleTolerance = 0.01;

// An ASSERT macro leaves its function by a plain return, so this helper has to be void. A failed
// one ends only the helper, and the calling test goes on to its next check.
void expectRatio(const std::optional<double>& actual, const std::optional<double>& expected,
                 const char* what) {
    // Past this line both ratios are present or both are absent, so looking at `expected` is
    // enough before both are dereferenced.
    ASSERT_EQ(actual.has_value(), expected.has_value()) << what;
    if (expected) {
        EXPECT_NEAR(*actual, *expected, kRatioTolerance) << what;
    }
}

// The angles are compared as plain numbers, without wrapping: -180 against 180 would fail. A zero
// phasor expected as {0, 0} must therefore come back with angle 0 too, not with the leftover angle
// of a rounding residue.
void expectPhasor(const Phasor& actual, const Phasor& expected, const char* what) {
    EXPECT_NEAR(actual.magnitude, expected.magnitude, kMagnitudeTolerance) << what;
    EXPECT_NEAR(actual.angleDegrees, expected.angleDegrees, kAngleTolerance) << what;
}

TEST_P(UnbalanceDefinitions, MatchTheHandCalculation) {
    const DefinitionsCase& tc = GetParam();
    expectRatio(trivane::lineVoltageUnbalance(tc.a, tc.b, tc.c), tc.lvur, "LVUR");
    expectRatio(trivane::phaseVoltageUnbalance(tc.a, tc.b, tc.c), tc.pvur, "PVUR");
    const trivane::SequenceComponents components = trivane::decompose(tc.a, tc.b, tc.c);
    expectPhasor(trivane::threeI0(components), tc.threeI0, "3I0");
    expectPhasor(trivane::threeI2(components), tc.threeI2, "3I2");
}

// Rotating the phases leaves the same three magnitudes and the same three line differences, so
// mean and largest deviation stay put. The sequence phasors are left out because 3I2 does turn:
// starting from B multiplies it by a, which would take the 178.80° of supply_example to -61.20°.
TEST_P(UnbalanceDefinitions, DoNotDependOnWhichPhaseLeads) {
    const DefinitionsCase& tc = GetParam();
    expectRatio(trivane::lineVoltageUnbalance(tc.b, tc.c, tc.a), tc.lvur, "LVUR");
    expectRatio(trivane::phaseVoltageUnbalance(tc.c, tc.a, tc.b), tc.pvur, "PVUR");
}

// Each row's name becomes the suffix of its test's name, so it must be unique and hold only
// letters, digits and underscores. A ratio is expected to be missing where its mean is zero: equal
// phasors of 100 have a phase mean of 100 but a line mean of 0.
INSTANTIATE_TEST_SUITE_P(
    Sets, UnbalanceDefinitions,
    ::testing::Values(
        // Every line-to-line magnitude is 100·√3, every phase 100: no deviation.
        DefinitionsCase{"balanced", {100, 0}, {100, -120}, {100, 120}, 0.0, 0.0, {0, 0}, {0, 0}},
        // A = (230, 0), B = 225∠−121 = (−115.8836, −192.8626),
        // C = 232∠118 = (−108.9175, 204.8439).
        // |A−B| = 396.020, |B−C| = 397.767, |C−A| = 396.013; mean 396.600,
        // largest deviation 1.167: LVUR = 0.002943.
        // Phases 230, 225, 232; mean 229, largest deviation 4: PVUR = 4/229.
        // A+B+C = (5.1989, 11.9813): 3I0 = 13.0606 at 66.54°.
        // A + a²B + aC = (230, 0) + 225∠119 + 232∠−122 = (−2.0234, 0.0424):
        // 3I2 = 2.0238 at 178.80°.
        DefinitionsCase{"supply_example",
                        {230, 0},
                        {225, -121},
                        {232, 118},
                        0.002943,
                        4.0 / 229.0,
                        {13.0606, 66.54},
                        {2.0238, 178.80}},
        // −230∠180 is 230∠0: the same set.
        DefinitionsCase{"negative_magnitude",
                        {-230, 180},
                        {225, -121},
                        {232, 118},
                        0.002943,
                        4.0 / 229.0,
                        {13.0606, 66.54},
                        {2.0238, 178.80}},
        // Lines 3, 0, 3: mean 2, deviation 2 → 1. Phases 3, 0, 0: mean 1,
        // deviation 2 → 2. I0 = I1 = I2 = 1∠0.
        DefinitionsCase{"single_phase", {3, 0}, {0, 0}, {0, 0}, 1.0, 2.0, {3, 0}, {3, 0}},
        // B–C fault, Ib = −Ic: lines 2000, 4000, 2000: mean 8000/3, deviation
        // 4000/3 → 0.5. Phases 0, 2000, 2000: mean 4000/3, deviation 4000/3 → 1.
        // I2 = (a²·Ib + a·Ic)/3 = Ib·(a² − a)/3 = 2000∠0 · √3∠−90 / 3:
        // 3I2 = 2000·√3 = 3464.102 at −90°.
        DefinitionsCase{"line_to_line_fault",
                        {0, 0},
                        {2000, 0},
                        {2000, 180},
                        0.5,
                        1.0,
                        {0, 0},
                        {3464.102, -90}},
        // Phases 1, 1, 1.012: PVUR = 0.008/1.004 = 0.007968. Lines √3 = 1.732051
        // and twice √(1 + 1.012² + 1.012) = 1.742453: mean 1.738986, deviation
        // 0.006935 → 0.003988. I0 = I2 = 0.004, below 0.005, so both are zero,
        // as the window shows them.
        DefinitionsCase{"per_unit_small_unbalance",
                        {1, 0},
                        {1, -120},
                        {1.012, 120},
                        0.003988,
                        0.007968,
                        {0, 0},
                        {0, 0}},
        // Three equal phasors: no line voltage at all, only 0° vs 360° residues.
        DefinitionsCase{"pure_zero_sequence",
                        {100, 0},
                        {100, 360},
                        {100, -360},
                        std::nullopt,
                        0.0,
                        {300, 0},
                        {0, 0}},
        DefinitionsCase{
            "all_zero", {0, 0}, {0, 0}, {0, 0}, std::nullopt, std::nullopt, {0, 0}, {0, 0}}),
    [](const ::testing::TestParamInfo<DefinitionsCase>& row) { return row.param.name; });

TEST(UnbalanceDefinitionsFaults, ANonFiniteInputIsAnArithmeticFault) {
    // The infinite phasor is passed as the second phase in one call and as the third in the other,
    // and must end in an exception, not in a NaN or an empty ratio.
    const Phasor bad{std::numeric_limits<double>::infinity(), 0};
    EXPECT_THROW(trivane::lineVoltageUnbalance({1, 0}, bad, {1, 120}), ArithmeticFault);
    EXPECT_THROW(trivane::phaseVoltageUnbalance({1, 0}, {1, -120}, bad), ArithmeticFault);
}

TEST(UnbalanceDefinitionsFaults, LineVoltagesBeyondTheDoubleRangeAreAnArithmeticFault) {
    const double huge = std::numeric_limits<double>::max();
    // Each input is finite by itself. Opposite angles make |A−B| twice the largest double, which
    // overflows; with equal angles the two would cancel.
    EXPECT_THROW(trivane::lineVoltageUnbalance({huge, 0}, {huge, 180}, {0, 0}), ArithmeticFault);
}

}  // namespace
