// SPDX-License-Identifier: GPL-3.0-or-later
// What every picture shares: a phase looks the same in the diagram and in
// the timeline, and scales and ticks come from one rule that never runs away.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "formats/nice_numbers.h"
#include "formats/phasor_diagram.h"
#include "formats/timeline_svg.h"
#include "tests/formats/svg_reading.h"

namespace {

using trivane::test::attributeOf;
using trivane::test::tagsOf;

struct StrokeLook {
    std::string colour;
    std::string dashes;
};

StrokeLook lookOf(const std::string& tag) {
    return {attributeOf(tag, "stroke"), attributeOf(tag, "stroke-dasharray")};
}

std::string diagram() {
    const trivane::Phasor a{10, 0}, b{10, -120}, c{5, 120};
    return trivane::phasorDiagramSvg({{a, b, c},
                                      {trivane::Phase::A, trivane::Phase::B, trivane::Phase::C},
                                      trivane::decompose(a, b, c),
                                      trivane::DiagramReference::PhaseA,
                                      2});
}

std::string timeline() {
    trivane::recording::Timeline picture;
    picture.title = "station device, group I";
    picture.waveformUnit = "A";
    const char* names[] = {"IA", "IB", "IC"};
    for (std::size_t p = 0; p < 3; ++p) {
        picture.waveforms[p] = {names[p], {0.0, 0.001, 0.002}, {1.0, -1.0, 0.5}};
    }
    const char* components[] = {"|I0|", "|I1|", "|I2|"};
    for (std::size_t k = 0; k < 3; ++k) {
        picture.components[k] = {components[k], {0.002}, {1.0}};
    }
    return trivane::recording::timelineSvg(picture);
}

struct PhaseCase {
    char phase;         // the diagram's class suffix
    std::string trace;  // the timeline's trace of that phase
};

void PrintTo(const PhaseCase& c, std::ostream* os) {
    *os << c.phase;
}

class PhaseLook : public ::testing::TestWithParam<PhaseCase> {};

TEST_P(PhaseLook, IsTheSameInTheDiagramAndTheTimeline) {
    const PhaseCase& tc = GetParam();
    StrokeLook inDiagram;
    for (const std::string& tag : tagsOf(diagram(), "line")) {
        if (attributeOf(tag, "class") == std::string("phasor phase-") + tc.phase) {
            inDiagram = lookOf(tag);
            break;
        }
    }
    StrokeLook inTimeline;
    for (const std::string& tag : tagsOf(timeline(), "g")) {
        if (attributeOf(tag, "data-name") == tc.trace) {
            inTimeline = lookOf(tag);
        }
    }
    ASSERT_FALSE(inDiagram.colour.empty());
    EXPECT_EQ(inTimeline.colour, inDiagram.colour);
    EXPECT_EQ(inTimeline.dashes, inDiagram.dashes);
}

INSTANTIATE_TEST_SUITE_P(Phases, PhaseLook,
                         ::testing::Values(PhaseCase{'a', "IA"}, PhaseCase{'b', "IB"},
                                           PhaseCase{'c', "IC"}),
                         [](const auto& row) { return std::string(1, row.param.phase); });

struct CeilingCase {
    std::string name;
    double value;
    double tick;   // OneTwoFive
    double scale;  // ScaleCircle
};

void PrintTo(const CeilingCase& c, std::ostream* os) {
    *os << c.name;
}

class NiceCeiling : public ::testing::TestWithParam<CeilingCase> {};

// Exactly the double nearest the round number, so that it prints as written.
TEST_P(NiceCeiling, IsTheSmallestRoundNumberNotBelow) {
    const CeilingCase& tc = GetParam();
    EXPECT_EQ(trivane::niceCeiling(tc.value, trivane::NiceSteps::OneTwoFive), tc.tick);
    EXPECT_EQ(trivane::niceCeiling(tc.value, trivane::NiceSteps::ScaleCircle), tc.scale);
}

constexpr double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(Values, NiceCeiling,
                         ::testing::Values(CeilingCase{"round_already", 2, 2, 2},
                                           CeilingCase{"just_above_two", 2.1, 5, 2.5},
                                           CeilingCase{"just_above_five", 5.01, 10, 6},
                                           CeilingCase{"just_above_eight", 8.01, 10, 10},
                                           CeilingCase{"a_phase_of_26_83", 26.83, 50, 30},
                                           CeilingCase{"a_power_of_ten", 1000, 1000, 1000},
                                           CeilingCase{"small", 0.0123, 0.02, 0.015},
                                           CeilingCase{"smaller", 0.0115, 0.02, 0.012},
                                           CeilingCase{"thousandths", 0.0041, 0.005, 0.005},
                                           CeilingCase{"large", 3.3e7, 5e7, 4e7},
                                           CeilingCase{"zero_gives_one", 0, 1, 1},
                                           CeilingCase{"negative_gives_one", -3, 1, 1},
                                           CeilingCase{"nan_gives_one", std::nan(""), 1, 1},
                                           CeilingCase{"infinity_stays", kInf, kInf, kInf}),
                         [](const auto& row) { return row.param.name; });

struct TicksCase {
    std::string name;
    double low, high, step;
    std::vector<double> ticks;
};

void PrintTo(const TicksCase& c, std::ostream* os) {
    *os << c.name;
}

class Ticks : public ::testing::TestWithParam<TicksCase> {};

TEST_P(Ticks, WalkTheRangeAndNeverRunAway) {
    const TicksCase& tc = GetParam();
    const std::vector<double> ticks = trivane::ticksOver(tc.low, tc.high, tc.step);
    ASSERT_EQ(ticks.size(), tc.ticks.size());
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_NEAR(ticks[i], tc.ticks[i], 1e-12 * std::max(1.0, std::fabs(tc.ticks[i])));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, Ticks,
    ::testing::Values(
        // 0.1 added seven times falls short of 0.7: the end tick is kept.
        TicksCase{"end_tick_survives_rounding", 0.3, 0.7, 0.1, {0.3, 0.4, 0.5, 0.6, 0.7}},
        TicksCase{"starts_at_the_first_multiple", -7, 12, 5, {-5, 0, 5, 10}},
        TicksCase{"step_wider_than_the_range", 0.2, 0.3, 1, {}},
        TicksCase{"too_many", 0, 1e6, 1, {}}, TicksCase{"infinite_range", -kInf, kInf, 1, {}},
        TicksCase{"nan_step", 0, 1, std::nan(""), {}}, TicksCase{"zero_step", 0, 1, 0, {}},
        // At 1e20 adding 1 changes nothing: one tick, not an endless loop.
        TicksCase{"step_lost_in_a_large_number", 1e20, 1e20, 1, {1e20}}),
    [](const auto& row) { return row.param.name; });

// An axis names its scale with at least two ticks: a short pane over ±12.6
// asked for two ticks gets a step of 20, which leaves only "0" inside.
struct AxisTicksCase {
    std::string name;
    double low, high;
    int count;
    double step;
    std::vector<double> ticks;
};

void PrintTo(const AxisTicksCase& c, std::ostream* os) {
    *os << c.name;
}

class AxisTicksOf : public ::testing::TestWithParam<AxisTicksCase> {};

TEST_P(AxisTicksOf, GiveAtLeastTwoRoundTicksOverAnySpan) {
    const AxisTicksCase& tc = GetParam();
    const trivane::AxisTicks got = trivane::axisTicks(tc.low, tc.high, tc.count);
    EXPECT_DOUBLE_EQ(got.step, tc.step);
    ASSERT_EQ(got.values.size(), tc.ticks.size());
    for (std::size_t i = 0; i < got.values.size(); ++i) {
        EXPECT_NEAR(got.values[i], tc.ticks[i], 1e-12 * std::max(1.0, std::fabs(tc.ticks[i])));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Axes, AxisTicksOf,
    ::testing::Values(
        AxisTicksCase{"short_pane_gets_a_finer_step", -12.6, 12.6, 2, 10, {-10, 0, 10}},
        AxisTicksCase{"enough_already", 0, 1, 5, 0.2, {0, 0.2, 0.4, 0.6, 0.8, 1}},
        AxisTicksCase{"narrow_range_off_zero", 101.3, 101.9, 1, 0.2, {101.4, 101.6, 101.8}},
        AxisTicksCase{"no_span", 1, 1, 3, 0, {}}, AxisTicksCase{"upside_down", 2, 1, 3, 0, {}},
        AxisTicksCase{"infinite", 0, kInf, 3, 0, {}}),
    [](const auto& row) { return row.param.name; });

}  // namespace
