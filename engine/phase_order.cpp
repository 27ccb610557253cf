// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/phase_order.h"

#include <cmath>

namespace trivane {

double normalizeAngle(double degrees) {
    // The reciprocal is kept with a 64-bit significand so that the number of
    // turns comes out as the reference computation's does at the boundaries.
    constexpr long double kTurnsPerDegree = 1.0L / 360.0L;
    double x = degrees;
    if (std::fabs(std::trunc(x)) > 360.0) {
        const long double turns = std::trunc(static_cast<long double>(x) * kTurnsPerDegree);
        x = x - 360.0 * static_cast<double>(turns);
    }
    if (std::fabs(std::trunc(x)) > 180.0) {
        return x > 0.0 ? x - 360.0 : x + 360.0;
    }
    return x;
}

Phase leadingPhase(double foldedA, double foldedB, double foldedC) {
    const double wA = std::fabs(std::trunc(foldedA));
    const double wB = std::fabs(std::trunc(foldedB));
    const double wC = std::fabs(std::trunc(foldedC));
    if (wA <= wB && wA <= wC) {
        return Phase::A;
    }
    if (wB <= wA && wB <= wC) {
        return Phase::B;
    }
    return Phase::C;
}

char letterOf(Phase phase) {
    switch (phase) {
        case Phase::A:
            return 'A';
        case Phase::B:
            return 'B';
        case Phase::C:
            break;
    }
    return 'C';
}

OrderedPhasors orderLikeWindow(const Phasor& a, const Phasor& b, const Phasor& c) {
    const std::array<Phasor, 3> folded{Phasor{a.magnitude, normalizeAngle(a.angleDegrees)},
                                       Phasor{b.magnitude, normalizeAngle(b.angleDegrees)},
                                       Phasor{c.magnitude, normalizeAngle(c.angleDegrees)}};
    const auto lead = static_cast<std::size_t>(
        leadingPhase(folded[0].angleDegrees, folded[1].angleDegrees, folded[2].angleDegrees));
    OrderedPhasors ordered;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t given = (lead + i) % 3;
        ordered.phasors[i] = folded[given];
        ordered.phases[i] = static_cast<Phase>(given);
    }
    return ordered;
}

}  // namespace trivane
