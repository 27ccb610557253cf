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

std::array<Phasor, 3> orderLikeWindow(const Phasor& a, const Phasor& b, const Phasor& c) {
    const Phasor fa{a.magnitude, normalizeAngle(a.angleDegrees)};
    const Phasor fb{b.magnitude, normalizeAngle(b.angleDegrees)};
    const Phasor fc{c.magnitude, normalizeAngle(c.angleDegrees)};
    switch (leadingPhase(fa.angleDegrees, fb.angleDegrees, fc.angleDegrees)) {
        case Phase::A:
            return {fa, fb, fc};
        case Phase::B:
            return {fb, fc, fa};
        case Phase::C:
            break;
    }
    return {fc, fa, fb};
}

}  // namespace trivane
