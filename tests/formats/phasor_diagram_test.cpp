// SPDX-License-Identifier: GPL-3.0-or-later
// The phasor diagram read back as geometry: whatever the rotation, the
// reference and the path a set takes to the diagram, each phase's three
// sequence phasors must add up to that phase as drawn, and each caption must
// name the turns the drawing shows.

#include "formats/phasor_diagram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <complex>
#include <map>
#include <numbers>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "engine/phase_order.h"
#include "formats/window_diagram.h"
#include "recording/estimate_run.h"
#include "tests/formats/svg_reading.h"

namespace {

using trivane::DiagramReference;
using trivane::DiagramSet;
using trivane::PhaseRotation;
using trivane::Phasor;
using trivane::test::attributeOf;
using trivane::test::groupWithId;
using trivane::test::tagsOf;
using trivane::test::textsOf;

// How a set reaches the diagram.
enum class Path {
    AsGiven,     // trivane-cli with phase A the reference
    LikeWindow,  // trivane-cli --as-window, and the calculator window
    Record,      // a record's window (--recording --at, the recording window)
};

struct SetCase {
    std::string name;
    std::array<Phasor, 3> phases;  // A, B, C
    PhaseRotation rotation;
    Path path;
};

void PrintTo(const SetCase& c, std::ostream* os) {
    *os << c.name;
}

DiagramSet diagramSetOf(const SetCase& c) {
    const auto& [a, b, c3] = c.phases;
    if (c.path == Path::Record) {
        return trivane::recording::diagramSetOf(
            trivane::recording::componentsOf(c.phases, c.rotation), c.rotation, 2);
    }
    const trivane::OrderedPhasors ordered = c.path == Path::LikeWindow
                                                ? trivane::orderLikeWindow(a, b, c3)
                                                : trivane::OrderedPhasors{c.phases};
    const auto& [first, second, third] = ordered.phasors;
    return {ordered.phasors,
            ordered.phases,
            trivane::decompose(first, second, third, {0.0, c.rotation}),
            c.path == Path::LikeWindow ? DiagramReference::Leading : DiagramReference::PhaseA,
            2,
            c.rotation};
}

using Vector = std::complex<double>;  // pixels, y up

// Each phase's phasor in the group `id`, by the phase letter of its class.
std::map<char, Vector> phasorsIn(const std::string& svg, const std::string& id) {
    std::map<char, Vector> drawn;
    for (const std::string& tag : tagsOf(groupWithId(svg, id), "line")) {
        const std::string cls = attributeOf(tag, "class");
        const double dx = std::stod(attributeOf(tag, "x2")) - std::stod(attributeOf(tag, "x1"));
        const double dy = std::stod(attributeOf(tag, "y1")) - std::stod(attributeOf(tag, "y2"));
        drawn[static_cast<char>(std::toupper(cls.back()))] = {dx, dy};
    }
    return drawn;
}

double degreesFrom(const Vector& from, const Vector& to) {
    return std::arg(to / from) * 180.0 / std::numbers::pi;
}

class SequenceSets : public ::testing::TestWithParam<SetCase> {};

TEST_P(SequenceSets, AddUpToEachPhaseAndTurnAsTheirCaptionsSay) {
    const std::string svg = trivane::phasorDiagramSvg(diagramSetOf(GetParam()));

    std::map<char, Vector> inputs;
    for (const char id : {'a', 'b', 'c'}) {
        const auto drawn = phasorsIn(svg, std::string("input-") + id);
        ASSERT_EQ(drawn.size(), 1U) << id;
        inputs.insert(*drawn.begin());
    }
    const auto zero = phasorsIn(svg, "i0");
    const auto positive = phasorsIn(svg, "i1");
    const auto negative = phasorsIn(svg, "i2");
    ASSERT_EQ(positive.size(), 3U);
    for (const char phase : {'A', 'B', 'C'}) {
        const Vector sum = zero.at(phase) + positive.at(phase) + negative.at(phase);
        EXPECT_NEAR(std::abs(sum - inputs.at(phase)), 0.0, 0.05)
            << "phase " << phase << ": I0 + I1 + I2 is not the phase drawn";
    }

    // "C = a²·I1, B = a·I1": the first named lags the reference phase by
    // 120°, the second leads it; the reference phase is the one not named.
    const std::regex rule("(.) = (a\u00B2|a)\u00B7I([12]), (.) = (a\u00B2|a)\u00B7I[12]");
    int rules = 0;
    for (const std::string& text : textsOf(svg)) {
        std::smatch match;
        if (!std::regex_match(text, match, rule)) {
            continue;
        }
        ++rules;
        const auto& set = match[3] == "1" ? positive : negative;
        const char first = match[1].str()[0];
        const char second = match[4].str()[0];
        const char reference = static_cast<char>('A' + 'B' + 'C' - first - second);
        const double firstTurn = match[2] == "a" ? 120.0 : -120.0;
        if (std::abs(set.at(reference)) < 0.5) {
            continue;  // a set too short to draw has no direction to check
        }
        EXPECT_NEAR(degreesFrom(set.at(reference), set.at(first)), firstTurn, 0.5) << text;
        EXPECT_NEAR(degreesFrom(set.at(reference), set.at(second)), -firstTurn, 0.5) << text;
    }
    EXPECT_EQ(rules, 2);
}

constexpr Phasor p(double magnitude, double angle) {
    return {magnitude, angle};
}

INSTANTIATE_TEST_SUITE_P(Rotations, SequenceSets,
                         ::testing::Values(SetCase{"abc_worked_example",
                                                   {p(10, 0), p(10, -120), p(5, 120)},
                                                   PhaseRotation::ABC,
                                                   Path::AsGiven},
                                           SetCase{"acb_balanced",
                                                   {p(10, 0), p(10, 120), p(10, -120)},
                                                   PhaseRotation::ACB,
                                                   Path::AsGiven},
                                           SetCase{"acb_unbalanced",
                                                   {p(10, 0), p(8, 110), p(5, -130)},
                                                   PhaseRotation::ACB,
                                                   Path::AsGiven},
                                           SetCase{"abc_window_lets_B_lead",
                                                   {p(5, 120), p(10, 0), p(10, -120)},
                                                   PhaseRotation::ABC,
                                                   Path::LikeWindow},
                                           SetCase{"acb_window_lets_B_lead",
                                                   {p(5, 120), p(10, 0), p(10, 120)},
                                                   PhaseRotation::ACB,
                                                   Path::LikeWindow},
                                           SetCase{"abc_record_window",
                                                   {p(12, -80), p(1.5, -160), p(1.2, 95)},
                                                   PhaseRotation::ABC,
                                                   Path::Record},
                                           SetCase{"acb_record_window",
                                                   {p(9, -40), p(4, 110), p(5.5, -125)},
                                                   PhaseRotation::ACB,
                                                   Path::Record}),
                         [](const auto& row) { return row.param.name; });

// What each panel names: every phasor with any length by its phase letter,
// however short it is drawn, and only phasors of no length as "=0"; and the
// scale circle the smallest round value that holds the largest phasor.
struct LabelCase {
    std::string name;
    std::array<Phasor, 3> phases;  // A, B, C
    std::string scale;
    std::map<std::string, std::vector<std::string>> labels;  // by panel, sorted
};

void PrintTo(const LabelCase& c, std::ostream* os) {
    *os << c.name;
}

// The markup of one panel, phasor groups and all.
std::string panelOf(const std::string& svg, const std::string& id) {
    const std::size_t start = svg.find("<g id=\"panel-" + id + "\"");
    if (start == std::string::npos) {
        return {};
    }
    std::size_t end = svg.find("<g id=\"panel-", start + 1);
    if (end == std::string::npos) {
        end = svg.find("<g id=\"legend\"", start);
    }
    return svg.substr(start, end - start);
}

class PanelLabels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(PanelLabels, NameEveryPhasorAndTheScaleHoldsTheLargest) {
    const LabelCase& c = GetParam();
    const auto& [a, b, c3] = c.phases;
    const std::string svg =
        trivane::phasorDiagramSvg({c.phases,
                                   {trivane::Phase::A, trivane::Phase::B, trivane::Phase::C},
                                   trivane::decompose(a, b, c3),
                                   DiagramReference::PhaseA,
                                   2});
    const std::regex label("<text[^>]* font-weight=\"bold\" fill=\"[^\"]*\">([^<]*)</text>");
    const std::regex scale("<text[^>]* fill=\"#555555\">([^<]*)</text>");
    for (const auto& [panel, expected] : c.labels) {
        const std::string markup = panelOf(svg, panel);
        ASSERT_FALSE(markup.empty()) << panel;
        std::vector<std::string> found;
        for (auto it = std::sregex_iterator(markup.begin(), markup.end(), label);
             it != std::sregex_iterator(); ++it) {
            found.push_back((*it)[1].str());
        }
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, expected) << "in panel " << panel;
        std::smatch circle;
        ASSERT_TRUE(std::regex_search(markup, circle, scale)) << panel;
        EXPECT_EQ(circle[1].str(), c.scale) << "in panel " << panel;
    }
}

using Labels = std::vector<std::string>;
const Labels kEach{"A", "B", "C"};

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Sets, PanelLabels,
    ::testing::Values(
        // 12+24i, -4-6i, 5i: C is under a fifth of A.
        LabelCase{"short_C_beside_a_long_A", {p(26.8328157, 63.4349488), p(7.2111026, -123.6900675), p(5, 90)},
                  "30", {{"inputs", kEach}, {"i0", {"A=B=C"}}, {"i1", kEach}, {"i2", kEach}}},
        LabelCase{"fault_currents_under_a_tenth_of_the_largest", {p(280, -20), p(119, -140), p(2400, 95)},
                  "2500", {{"inputs", kEach}, {"i0", {"A=B=C"}}, {"i1", kEach}, {"i2", kEach}}},
        LabelCase{"B_and_C_zero", {p(10, 0), p(0, 0), p(0, 0)},
                  "10", {{"inputs", {"A", "B=C=0"}}, {"i0", {"A=B=C"}}, {"i1", kEach}}},
        LabelCase{"balanced_leaves_no_I0_and_no_I2", {p(100, 0), p(100, -120), p(100, 120)},
                  "100", {{"inputs", kEach}, {"i0", {"A=B=C=0"}}, {"i1", kEach}, {"i2", {"A=B=C=0"}}}},
        LabelCase{"a_third_of_a_percent_I2", {p(100, 0), p(100, -120), p(99, 120)},
                  "100", {{"i2", kEach}}}),
    [](const auto& row) { return row.param.name; });
// clang-format on

}  // namespace
