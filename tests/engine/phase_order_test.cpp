// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/phase_order.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <string>

namespace {

using trivane::Phase;
using trivane::Phasor;

// Unpacked by a structured binding in the test, so the order of the two fields matters.
struct FoldCase {
    double input;
    double expected;
};

class AngleFolding : public ::testing::TestWithParam<FoldCase> {};

// Whole degrees decide whether a turn is taken off. 180.5 has the whole part 180 and stays, while
// 181 becomes 181 - 360 = -179. The small tolerance allows for the rounding of such a subtraction,
// as in 359.99 - 360.
TEST_P(AngleFolding, KeepsTheFractionAndLandsWithin181Degrees) {
    const auto [input, expected] = GetParam();
    EXPECT_NEAR(trivane::normalizeAngle(input), expected, 1e-12) << "input " << input;
}

// Both ends of the half turn are kept apart: 540 folds to 180 and -540 to -180.
INSTANTIATE_TEST_SUITE_P(
    WholeDegreeBoundaries, AngleFolding,
    ::testing::Values(FoldCase{30.5, 30.5}, FoldCase{-30.5, -30.5}, FoldCase{180, 180},
                      FoldCase{-180, -180}, FoldCase{180.5, 180.5}, FoldCase{-180.5, -180.5},
                      FoldCase{-180.99, -180.99}, FoldCase{181, -179}, FoldCase{-181, 179},
                      FoldCase{181.5, -178.5}, FoldCase{-200.7, 159.3}, FoldCase{200.7, -159.3},
                      FoldCase{-270, 90}, FoldCase{270, -90}, FoldCase{-361, -1},
                      FoldCase{359.99, -0.01}, FoldCase{-360, 0}, FoldCase{360, 0},
                      FoldCase{-400.25, -40.25}, FoldCase{360.5, 0.5}, FoldCase{-540, -180},
                      FoldCase{361, 1}, FoldCase{-541, 179}, FoldCase{400.25, 40.25},
                      FoldCase{-720, 0}, FoldCase{540, 180}, FoldCase{541, -179}, FoldCase{720, 0},
                      FoldCase{350, -10}));

TEST(AngleFolding, StaysWithin181DegreesOverTheWholeInputRange) {
    // A quarter is exact in binary, so the loop meets 180 and 181 precisely and gathers no drift.
    for (double x = -720.0; x <= 720.0; x += 0.25) {
        const double folded = trivane::normalizeAngle(x);
        EXPECT_GT(folded, -181.0) << x;
        EXPECT_LT(folded, 181.0) << x;
        // The remainder is near zero only if the folded angle differs from the input by whole
        // turns.
        EXPECT_NEAR(std::remainder(folded - x, 360.0), 0.0, 1e-9) << x;
    }
}

struct LeadCase {
    std::string name;
    Phase leading;
    // The inputs in phase order; the three after them are the same phasors, folded and in the
    // order in which the leading phase puts them.
    Phasor a, b, c;
    Phasor first, second, third;
};

void PrintTo(const LeadCase& c, std::ostream* os) {
    *os << c.name;
}

class LeadingPhase : public ::testing::TestWithParam<LeadCase> {};

// The order always runs from A to B to C and back to A, so the leading phase alone fixes the other
// two places.
const std::map<Phase, std::array<Phase, 3>> kCyclicFrom = {
    {Phase::A, {Phase::A, Phase::B, Phase::C}},
    {Phase::B, {Phase::B, Phase::C, Phase::A}},
    {Phase::C, {Phase::C, Phase::A, Phase::B}},
};

TEST_P(LeadingPhase, NearestToZeroInWholeDegreesLeadsInCyclicOrder) {
    const LeadCase& tc = GetParam();
    const trivane::OrderedPhasors ordered = trivane::orderLikeWindow(tc.a, tc.b, tc.c);
    const Phasor expected[3] = {tc.first, tc.second, tc.third};
    for (std::size_t i = 0; i < 3; ++i) {
        // Magnitudes only change places and are compared exactly, while angles may have been
        // folded and get a tolerance.
        EXPECT_EQ(ordered.phasors[i].magnitude, expected[i].magnitude) << "pair " << i;
        EXPECT_NEAR(ordered.phasors[i].angleDegrees, expected[i].angleDegrees, 1e-12)
            << "pair " << i;
    }
    EXPECT_EQ(ordered.phases, kCyclicFrom.at(tc.leading));
    EXPECT_EQ(ordered.leading(), tc.leading);
}

// In WholeDegreesTwoOneOne the angles 2, 1.9 and -1.5 count as 2, 1 and 1. B and C tie, the
// earlier one leads, and the order is B, C, A. 200.7 folds to -159.3 and competes as 159, so it
// beats 160.
INSTANTIATE_TEST_SUITE_P(
    Window, LeadingPhase,
    ::testing::Values(
        LeadCase{"ALeadsWhenNearest",
                 Phase::A,
                 {10, 0},
                 {10, -120},
                 {5, 120},
                 {10, 0},
                 {10, -120},
                 {5, 120}},
        LeadCase{"BLeadsThenCThenA",
                 Phase::B,
                 {5, 120},
                 {10, 0},
                 {10, -120},
                 {10, 0},
                 {10, -120},
                 {5, 120}},
        LeadCase{
            "CLeadsThenAThenB", Phase::C, {1, 100}, {2, -100}, {3, 5}, {3, 5}, {1, 100}, {2, -100}},
        LeadCase{"FractionsIgnoredSoTieGoesToA",
                 Phase::A,
                 {1, 0.7},
                 {2, -0.4},
                 {3, 120},
                 {1, 0.7},
                 {2, -0.4},
                 {3, 120}},
        LeadCase{"WholeDegreesTwoOneOne",
                 Phase::B,
                 {1, 2},
                 {2, 1.9},
                 {3, -1.5},
                 {2, 1.9},
                 {3, -1.5},
                 {1, 2}},
        LeadCase{"FoldedBeforeCompeting",
                 Phase::A,
                 {1, 350},
                 {2, 20},
                 {3, 200.7},
                 {1, -10},
                 {2, 20},
                 {3, -159.3}},
        LeadCase{"FoldedAngleCompetesByItsWholePart",
                 Phase::A,
                 {1, 200.7},
                 {2, 160},
                 {3, -170},
                 {1, -159.3},
                 {2, 160},
                 {3, -170}}),
    [](const auto& row) { return row.param.name; });

TEST(LeadingPhase, TiesGoToTheEarlierPhase) {
    EXPECT_EQ(trivane::leadingPhase(5, -5, 5), Phase::A);
    EXPECT_EQ(trivane::leadingPhase(6, -5, 5.9), Phase::B);
    EXPECT_EQ(trivane::leadingPhase(7, 8, -6.5), Phase::C);
}

}  // namespace
