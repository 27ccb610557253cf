// SPDX-License-Identifier: GPL-3.0-or-later
// The phasor diagram read back as geometry: whatever the rotation, the
// reference and the path a set takes to the diagram, each phase's three
// sequence phasors must add up to that phase as drawn, and each caption must
// name the turns the drawing shows.

#include "formats/phasor_diagram.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <complex>
#include <map>
#include <numbers>
#include <ostream>
#include <regex>
#include <string>

#include "engine/phase_order.h"
#include "formats/window_diagram.h"
#include "recording/analysis.h"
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

}  // namespace
