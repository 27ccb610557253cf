// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/unbalance_definitions.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace trivane {
namespace {

// Two phasors that are the same point written with different angles (0° and
// 360°) leave a line-to-line residue of about 1e-15 of their magnitude; a
// line voltage this small next to its phases is such a residue, not a
// measurement.
constexpr double kLineResidue = 1e-9;

double distance(const RectangularPhasor& x, const RectangularPhasor& y) {
    return std::hypot(x.re - y.re, x.im - y.im);
}

void requireFinite(const Phasor& p) {
    if (!std::isfinite(p.magnitude) || !std::isfinite(p.angleDegrees)) {
        throw ArithmeticFault("invalid operation: a phasor input is not a finite number");
    }
}

void requireFinite(double value) {
    if (!std::isfinite(value)) {
        throw ArithmeticFault("floating-point overflow in the unbalance calculation");
    }
}

// Divided before they are summed, so that three magnitudes near the top of
// the double range still have a mean.
double mean(const std::array<double, 3>& values) {
    return values[0] / 3.0 + values[1] / 3.0 + values[2] / 3.0;
}

double largestDeviation(const std::array<double, 3>& values, double average) {
    double largest = 0.0;
    for (const double v : values) {
        largest = std::max(largest, std::abs(v - average));
    }
    return largest;
}

Phasor tripled(const Phasor& component) {
    const Phasor result{3.0 * component.magnitude, component.angleDegrees};
    requireFinite(result.magnitude);
    return result;
}

}  // namespace

std::optional<double> lineVoltageUnbalance(const Phasor& a, const Phasor& b, const Phasor& c) {
    return lineVoltageUnbalance(phaseSetOf(a, b, c));
}

std::optional<double> lineVoltageUnbalance(const PhaseSet& phases) {
    const auto& [ra, rb, rc] = phases.rectangular;
    const std::array<double, 3> lines{distance(ra, rb), distance(rb, rc), distance(rc, ra)};
    for (const double line : lines) {
        requireFinite(line);
    }
    const double average = mean(lines);
    const auto& [a, b, c] = phases.polar;
    const double largestPhase =
        std::max({std::abs(a.magnitude), std::abs(b.magnitude), std::abs(c.magnitude)});
    if (average <= kLineResidue * largestPhase) {
        return std::nullopt;
    }
    return largestDeviation(lines, average) / average;
}

std::optional<double> phaseVoltageUnbalance(const Phasor& a, const Phasor& b, const Phasor& c) {
    requireFinite(a);
    requireFinite(b);
    requireFinite(c);
    // A negative magnitude is the opposite phasor, of the same size.
    const std::array<double, 3> phases{std::abs(a.magnitude), std::abs(b.magnitude),
                                       std::abs(c.magnitude)};
    const double average = mean(phases);
    if (average == 0.0) {
        return std::nullopt;
    }
    return largestDeviation(phases, average) / average;
}

Phasor threeI0(const SequenceComponents& components) {
    return tripled(components.zero);
}

Phasor threeI2(const SequenceComponents& components) {
    return tripled(components.negative);
}

}  // namespace trivane
