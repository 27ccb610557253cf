// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/sequence_components.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace {

using trivane::ArithmeticFault;
using trivane::Phasor;

// One set of phase values with the components it must give. The three input phasors and the three
// results are in the order in which the in-out function takes and returns them.
struct DecompositionCase {
    std::string name;
    Phasor a, b, c;
    Phasor i0, i1, i2;
    // The smaller of |I1| and |I2| divided by the larger, whichever of the two that is: 1/6 and
    // 5/6 give 0.2. It is -1 when both are zero and there is nothing to divide by.
    double unbalance;
    // An absolute limit that serves magnitudes, angles and the ratio of the row alike.
    double tolerance;
};

void PrintTo(const DecompositionCase& c, std::ostream* os) {
    *os << c.name;
}

class Decomposition : public ::testing::TestWithParam<DecompositionCase> {};

// Snapped results must be exactly +0.0, so a zero expectation is checked exactly.
void expectNear(double actual, double expected, double tolerance, const char* what) {
    if (expected == 0.0) {
        EXPECT_EQ(actual, 0.0) << what;
        // The comparison above it takes -0.0 for zero, so the sign needs a question of its own.
        EXPECT_FALSE(std::signbit(actual)) << what << " is -0.0";
    } else {
        EXPECT_NEAR(actual, expected, tolerance) << what;
    }
}

// The worked example by hand: 10@0, 10@-120 and 5@120 add up to 5@-60, and a third of it is I0.
// For I1, B is turned by 120° and C by 240°, which brings all three to 0°, so I1 is 25/3. For I2
// the turns are swapped, the sum is 5@60 and I2 is 5/3. The unbalance is 5/25 = 0.2.
TEST_P(Decomposition, ThroughTheSixInOutValues) {
    const DecompositionCase& tc = GetParam();
    // The six values are passed by reference and overwritten, so they are copied out of the row
    // first. The pair that held A comes back as I0, B's as I1 and C's as I2.
    double m1 = tc.a.magnitude, a1 = tc.a.angleDegrees;
    double m2 = tc.b.magnitude, a2 = tc.b.angleDegrees;
    double m3 = tc.c.magnitude, a3 = tc.c.angleDegrees;

    const double u = Calc_Sequence_Components(m1, a1, m2, a2, m3, a3);

    expectNear(m1, tc.i0.magnitude, tc.tolerance, "|I0|");
    expectNear(a1, tc.i0.angleDegrees, tc.tolerance, "angle of I0");
    expectNear(m2, tc.i1.magnitude, tc.tolerance, "|I1|");
    expectNear(a2, tc.i1.angleDegrees, tc.tolerance, "angle of I1");
    expectNear(m3, tc.i2.magnitude, tc.tolerance, "|I2|");
    expectNear(a3, tc.i2.angleDegrees, tc.tolerance, "angle of I2");
    // Both ends are exact results, -1 being a marker and 1 the ratio of equal magnitudes, so no
    // tolerance is granted.
    if (tc.unbalance == -1.0 || tc.unbalance == 1.0) {
        EXPECT_EQ(u, tc.unbalance);
    } else {
        expectNear(u, tc.unbalance, tc.tolerance, "unbalance");
    }
}

constexpr double kTight = 1e-12;
// Only const, because std::sqrt is not a constant expression in the standard library.
const double kRoot3 = std::sqrt(3.0);

// The snap limit lies at 0.005 and keeps a component that equals it: 0.015 / 3 stays, while a
// balanced set of 0.004 becomes zero. A snapped component loses its angle too, so its row expects
// 0 for both. Three equal phasors give I0 = 100 and only a rounding residue in I1 and I2; snapping
// that residue is what leads to -1 instead of a ratio of two meaningless numbers.
INSTANTIATE_TEST_SUITE_P(
    Engine, Decomposition,
    ::testing::Values(
        DecompositionCase{
            "BalancedPositive", {1, 0}, {1, -120}, {1, 120}, {0, 0}, {1, 0}, {0, 0}, 0.0, kTight},
        DecompositionCase{
            "BalancedNegative", {1, 0}, {1, 120}, {1, -120}, {0, 0}, {0, 0}, {1, 0}, 0.0, kTight},
        DecompositionCase{"AnglesBeyondOneTurnTakenAsTheyAre",
                          {1, 360},
                          {1, 240},
                          {1, 480},
                          {0, 0},
                          {1, 0},
                          {0, 0},
                          0.0,
                          kTight},
        DecompositionCase{
            "SinglePhase", {3, 0}, {0, 0}, {0, 0}, {1, 0}, {1, 0}, {1, 0}, 1.0, kTight},
        DecompositionCase{"SinglePhaseReversed",
                          {3, 180},
                          {0, 0},
                          {0, 0},
                          {1, 180},
                          {1, 180},
                          {1, 180},
                          1.0,
                          kTight},
        DecompositionCase{"SinglePhaseOnTheSnapBoundary",
                          {0.015, 0},
                          {0, 0},
                          {0, 0},
                          {0.005, 0},
                          {0.005, 0},
                          {0.005, 0},
                          1.0,
                          1e-17},
        DecompositionCase{"AllZero", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, -1.0, kTight},
        DecompositionCase{"BalancedBelowTheSnapBand",
                          {0.004, 0},
                          {0.004, -120},
                          {0.004, 120},
                          {0, 0},
                          {0, 0},
                          {0, 0},
                          -1.0,
                          kTight},
        DecompositionCase{"BalancedAboveTheSnapBand",
                          {0.006, 0},
                          {0.006, -120},
                          {0.006, 120},
                          {0, 0},
                          {0.006, 0},
                          {0, 0},
                          0.0,
                          kTight},
        DecompositionCase{"ThreeEqualInPhase",
                          {100, 0},
                          {100, 0},
                          {100, 0},
                          {100, 0},
                          {0, 0},
                          {0, 0},
                          -1.0,
                          1e-10},
        DecompositionCase{"WorkedExample",
                          {10, 0},
                          {10, -120},
                          {5, 120},
                          {5.0 / 3, -60},
                          {25.0 / 3, 0},
                          {5.0 / 3, 60},
                          0.2,
                          1e-12},
        DecompositionCase{"OnePhaseMissing",
                          {1, 0},
                          {1, -120},
                          {0, 0},
                          {1.0 / 3, -60},
                          {2.0 / 3, 0},
                          {1.0 / 3, 60},
                          0.5,
                          kTight},
        DecompositionCase{"NegativeSequenceDominant",
                          {1, 0},
                          {1, 120},
                          {0.5, -120},
                          {1.0 / 6, 60},
                          {1.0 / 6, -60},
                          {5.0 / 6, 0},
                          0.2,
                          kTight},
        DecompositionCase{
            "BalancedRotated", {1, 30}, {1, -90}, {1, 150}, {0, 0}, {1, 30}, {0, 0}, 0.0, kTight},
        // The components lie on the imaginary axis: their angles are ±90, not 0.
        DecompositionCase{"ComponentsOnTheImaginaryAxis",
                          {100, 0},
                          {80, -120},
                          {120, 120},
                          {20 / kRoot3, 90},
                          {100, 0},
                          {20 / kRoot3, -90},
                          0.2 / kRoot3,
                          1e-9}),
    [](const auto& row) { return row.param.name; });

TEST(Decomposition, ValueCoreAgreesWithTheInOutForm) {
    const auto r = trivane::decompose({10, 0}, {10, -120}, {5, 120});
    double m1 = 10, a1 = 0, m2 = 10, a2 = -120, m3 = 5, a3 = 120;
    const double u = Calc_Sequence_Components(m1, a1, m2, a2, m3, a3);
    // Exact equality on purpose: both forms have to carry out the same arithmetic, down to the
    // last bit.
    EXPECT_EQ(r.zero, (Phasor{m1, a1}));
    EXPECT_EQ(r.positive, (Phasor{m2, a2}));
    EXPECT_EQ(r.negative, (Phasor{m3, a3}));
    // Asserted before the value is read, since dereferencing an empty optional is undefined.
    ASSERT_TRUE(r.unbalance.has_value());
    EXPECT_EQ(*r.unbalance, u);
}

// The decomposition is invertible: Ia = I0 + I1 + I2, Ib = I0 + a²I1 + aI2,
// Ic = I0 + aI1 + a²I2.
TEST(Decomposition, ComponentsRecombineIntoThePhases) {
    // A plain rectangular pair; the inverse is written out here so that it shares no arithmetic
    // with the code under test.
    struct C {
        double re, im;
    };
    const auto rect = [](Phasor p) {
        const double t = p.angleDegrees * M_PI / 180.0;
        return C{p.magnitude * std::cos(t), p.magnitude * std::sin(t)};
    };
    // Multiplies by a unit phasor. Turning by 120° stands for the factor a and turning by 240° for
    // a².
    const auto rotate = [](C x, double degrees) {
        const double t = degrees * M_PI / 180.0;
        return C{x.re * std::cos(t) - x.im * std::sin(t), x.re * std::sin(t) + x.im * std::cos(t)};
    };
    const auto add3 = [](C x, C y, C z) { return C{x.re + y.re + z.re, x.im + y.im + z.im}; };

    std::mt19937 rng(20261215);
    // A component that is snapped to zero is lost and cannot recombine. Large magnitudes keep the
    // components of these sets far above the snap limit; a much smaller range would not.
    std::uniform_real_distribution<double> magnitude(0.0, 5000.0);
    std::uniform_real_distribution<double> angle(-720.0, 720.0);
    for (int i = 0; i < 500; ++i) {
        const Phasor in[3] = {{magnitude(rng), angle(rng)},
                              {magnitude(rng), angle(rng)},
                              {magnitude(rng), angle(rng)}};
        const auto r = trivane::decompose(in[0], in[1], in[2]);
        const C i0 = rect(r.zero), i1 = rect(r.positive), i2 = rect(r.negative);
        // The turns are the opposite of those in the decomposition: B takes I1 turned by 240° and
        // I2 by 120°, and C the other way round.
        const C rebuilt[3] = {add3(i0, i1, i2), add3(i0, rotate(i1, 240), rotate(i2, 120)),
                              add3(i0, rotate(i1, 120), rotate(i2, 240))};
        // The error of a rebuilt phase grows with the largest phasor of the set, not with its own
        // size, so a small phase beside a large one is measured against the large one.
        const double scale = std::max({in[0].magnitude, in[1].magnitude, in[2].magnitude});
        for (int k = 0; k < 3; ++k) {
            const C expected = rect(in[k]);
            EXPECT_NEAR(rebuilt[k].re, expected.re, 1e-9 * scale) << "set " << i << " phase " << k;
            EXPECT_NEAR(rebuilt[k].im, expected.im, 1e-9 * scale) << "set " << i << " phase " << k;
        }
        ASSERT_TRUE(r.unbalance.has_value());
        // Dividing the smaller magnitude by the larger keeps the ratio between 0 and 1, whichever
        // sequence dominates.
        EXPECT_GE(*r.unbalance, 0.0);
        EXPECT_LE(*r.unbalance, 1.0);
    }
}

struct FaultCase {
    std::string name;
    // Magnitude and angle in turn for A, B and C, as the function takes them.
    double values[6];
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class ArithmeticFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(ArithmeticFaults, ThrowAndLeaveTheValuesAsTheyWere) {
    double v[6];
    // Works on a copy, so the row still holds the original values for the comparison after the
    // throw.
    std::copy(std::begin(GetParam().values), std::end(GetParam().values), v);
    // The function writes through its references, so leaving them untouched on a fault means that
    // no result may be stored before the whole calculation has been checked.
    EXPECT_THROW(Calc_Sequence_Components(v[0], v[1], v[2], v[3], v[4], v[5]), ArithmeticFault);
    for (int i = 0; i < 6; ++i) {
        const double before = GetParam().values[i];
        // A NaN never equals itself, so an unchanged one has to be recognised this way.
        if (std::isnan(before)) {
            EXPECT_TRUE(std::isnan(v[i]));
        } else {
            EXPECT_EQ(v[i], before) << "value " << i;
        }
    }
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Three times 1e308 is beyond the largest double, about 1.8e308, so the sum overflows even though
// a third of it would fit. Infinite and NaN inputs are faults as well, in an angle just as in a
// magnitude.
INSTANTIATE_TEST_SUITE_P(
    Engine, ArithmeticFaults,
    ::testing::Values(FaultCase{"SumOverflowsNearTheTopOfTheRange", {1e308, 0, 1e308, 0, 1e308, 0}},
                      FaultCase{"LargestMagnitudes", {1.7e308, 0, 1.7e308, 10, 1.7e308, 20}},
                      FaultCase{"InfiniteMagnitude", {kInf, 0, 1, 0, 1, 0}},
                      FaultCase{"NegativeInfiniteAngle", {1, 0, 1, -kInf, 1, 0}},
                      FaultCase{"NaNMagnitude", {1, 0, 1, 0, kNaN, 0}},
                      FaultCase{"NaNAngle", {1, kNaN, 1, 0, 1, 0}}),
    [](const auto& row) { return row.param.name; });

TEST(ArithmeticFaults, CarryAReadableMessage) {
    try {
        trivane::decompose({1e308, 0}, {1e308, 0}, {1e308, 0});
        // Reached only if no exception came; without it the test would pass silently in that case.
        FAIL() << "no fault raised";
    } catch (const ArithmeticFault& fault) {
        // Compares the full text, so rewording the message means changing it here too.
        EXPECT_STREQ(fault.what(), "floating-point overflow in the sequence-component calculation");
    }
}

// A fault flag that the caller had raised before is neither mistaken for a
// fault of this calculation nor lost; one that the calculation raised does not
// leak out to the caller, also when the caller's own flags must be put back.
TEST(ArithmeticFaults, LeaveTheCallersFlagsAsTheyWere) {
#if defined(FE_INVALID) && defined(FE_OVERFLOW) && defined(FE_DIVBYZERO)
    // The inexact flag is left out because ordinary rounding raises it, and a normal decomposition
    // would then seem to change the caller's flags.
    constexpr int kFaults = FE_OVERFLOW | FE_INVALID | FE_DIVBYZERO;
    // Combines flags that the caller already holds with a calculation that does or does not
    // overflow. The last two rows need both at once: the new fault must be thrown while the old
    // flags survive.
    const struct {
        int callerFlags;
        bool overflows;
    } cases[] = {{0, false},
                 {FE_INVALID, false},
                 {0, true},
                 {FE_INVALID, true},
                 {FE_DIVBYZERO | FE_INVALID, true}};
    for (const auto& c : cases) {
        // Flags stay raised until they are cleared, so what the round before left behind would
        // otherwise count as the caller's.
        std::feclearexcept(FE_ALL_EXCEPT);
        if (c.callerFlags != 0) {
            std::feraiseexcept(c.callerFlags);
        }
        if (c.overflows) {
            EXPECT_THROW(trivane::decompose({1e308, 0}, {1e308, 0}, {1e308, 0}), ArithmeticFault);
        } else {
            EXPECT_NO_THROW(trivane::decompose({10, 0}, {10, -120}, {5, 120}));
        }
        // The flags must equal the caller's exactly: a missing one was lost and an extra one
        // leaked out.
        EXPECT_EQ(std::fetestexcept(kFaults), c.callerFlags)
            << "caller's flags " << c.callerFlags << ", overflow " << c.overflows;
    }
    // Leaves no raised flag behind for the tests that run later in this thread.
    std::feclearexcept(FE_ALL_EXCEPT);
#else
    GTEST_SKIP() << "this platform has no floating-point exception flags";
#endif
}

// 1e20 is 280° beyond whole turns, so A is 10@-80 and alone makes I0 = I1 = I2.
TEST(Decomposition, TakesWholeTurnsOffLargeAnglesInDegrees) {
    // Turns must come off while the angle is in degrees. 1e20 is exact as a double and so is its
    // remainder by 360. In radians it would be about 1.7e18, where neighbouring doubles lie 256
    // apart, many turns, and the angle would be lost.
    const auto huge = trivane::decompose({10, 1e20}, {0, 0}, {0, 0});
    EXPECT_NEAR(huge.zero.angleDegrees, -80.0, 1e-12);
    EXPECT_NEAR(huge.zero.magnitude, 10.0 / 3, 1e-12);
    // Within one turn the bits are those of the plain product with π.
    const auto plain = trivane::decompose({10, 359.75}, {7, -300.5}, {3, 17});
    const double theta = 359.75 * M_PI / 180.0;
    // Exact equality holds because an angle within one turn is not reduced at all. The lines after
    // it show the border: -360 still counts as within and does not become 0, while 725 loses two
    // turns and is converted as 5.
    EXPECT_EQ(trivane::radiansOf(359.75), theta);
    EXPECT_EQ(plain.zero, trivane::decompose({10, 359.75}, {7, -300.5}, {3, 17}).zero);
    EXPECT_EQ(trivane::radiansOf(-360.0), -360.0 * M_PI / 180.0);
    EXPECT_EQ(trivane::radiansOf(725.0), 5.0 * M_PI / 180.0);
    // Once an overflow in the conversion to radians, now a plain angle.
    EXPECT_NO_THROW(trivane::decompose({1, 1e308}, {1, 0}, {1, 0}));
}

struct RulesCase {
    std::string name;
    Phasor a, b, c;
    // The snap limit comes first and the phase rotation second; empty braces take the defaults,
    // which snap an I2 of about 0.004.
    trivane::DecompositionRules rules;
    double i1, i2;
    // Tell a component that was set to zero by the limit from one that was kept, which the
    // magnitude alone does not say when it is tiny.
    bool i0Snapped, i1Snapped, i2Snapped;
};

void PrintTo(const RulesCase& c, std::ostream* os) {
    *os << c.name;
}

class DecompositionRules : public ::testing::TestWithParam<RulesCase> {};

TEST_P(DecompositionRules, SnapAndRotateAsAsked) {
    const RulesCase& tc = GetParam();
    const auto r = trivane::decompose(tc.a, tc.b, tc.c, tc.rules);
    // The expected magnitudes are rounded figures, hence a wider tolerance than for the exact
    // sets.
    EXPECT_NEAR(r.positive.magnitude, tc.i1, 1e-6);
    EXPECT_NEAR(r.negative.magnitude, tc.i2, 1e-6);
    EXPECT_EQ(r.snapped.zero, tc.i0Snapped);
    EXPECT_EQ(r.snapped.positive, tc.i1Snapped);
    EXPECT_EQ(r.snapped.negative, tc.i2Snapped);
}

using trivane::PhaseRotation;

// For 10@0, 10@120 and 10@-120 the ABC turns of the positive sequence give 0°, 240° and 120°,
// which cancel, while those of the negative one bring all three to 0° and give 10. Under ACB the
// two results change places, and the snapped flags with them. A limit of 0.0 snaps nothing, not
// even an I0 of about 0.00002.
INSTANTIATE_TEST_SUITE_P(Cases, DecompositionRules,
                         ::testing::Values(
                             // A per-unit set whose I2 of about 0.0040 is real: the window's limit
                             // hides it, no limit shows it. I0 is about 0.00002.
                             RulesCase{"PerUnitUnbalanceSnappedAtTheWindowsLimit",
                                       {1.003466, 0.1142},
                                       {1.000008, -120.2292},
                                       {0.996538, 120.1150},
                                       {},
                                       1.0,
                                       0.0,
                                       true,
                                       false,
                                       true},
                             RulesCase{"PerUnitUnbalanceKeptWithoutALimit",
                                       {1.003466, 0.1142},
                                       {1.000008, -120.2292},
                                       {0.996538, 120.1150},
                                       {0.0, PhaseRotation::ABC},
                                       1.0,
                                       0.004,
                                       false,
                                       false,
                                       false},
                             // The rounding residue of I0 and of the vanishing sequence is snapped.
                             RulesCase{"BalancedAcbSetIsNegativeSequenceUnderAbc",
                                       {10, 0},
                                       {10, 120},
                                       {10, -120},
                                       {},
                                       0.0,
                                       10.0,
                                       true,
                                       true,
                                       false},
                             RulesCase{"BalancedAcbSetIsPositiveSequenceUnderAcb",
                                       {10, 0},
                                       {10, 120},
                                       {10, -120},
                                       {0.005, PhaseRotation::ACB},
                                       10.0,
                                       0.0,
                                       true,
                                       false,
                                       true}),
                         [](const auto& row) { return row.param.name; });

}  // namespace
