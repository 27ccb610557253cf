/*
 * Turns three phasors into the sequence components and ratios of one result row. prepare fixes the
 * order of the phases and calculate takes that order as it stands, so its first phasor is the one
 * the components refer to. A ratio without a usable value is left empty instead of failing the
 * whole set.
 */
#include "tools/cli/set_calculation.h"

#include <cmath>

namespace trivane::cli {
namespace {

std::optional<double> ratioToPositive(double magnitude, double positive) {
    if (positive == 0.0) {
        return std::nullopt;
    }
    const double ratio = magnitude / positive;
    // A huge component over a tiny I1 can exceed the double range.
    if (!std::isfinite(ratio)) {
        return std::nullopt;
    }
    return ratio;
}

}  // namespace

PreparedSet prepare(const std::array<Phasor, 3>& phases, Reference reference) {
    if (reference == Reference::PhaseA) {
        return {phases, Phase::A};
    }
    const auto& [a, b, c] = phases;
    return {orderLikeWindow(a, b, c),
            leadingPhase(normalizeAngle(a.angleDegrees), normalizeAngle(b.angleDegrees),
                         normalizeAngle(c.angleDegrees))};
}

SetResult calculate(const PreparedSet& set) {
    const auto& [first, second, third] = set.phasors;
    SetResult result{decompose(first, second, third), {}};
    const SequenceComponents& c = result.components;
    // A negative or NaN value fails this test and leaves the ratio empty.
    if (c.unbalance >= 0.0) {
        result.ratios.unbalance = c.unbalance;
    }
    result.ratios.voltageUnbalance = ratioToPositive(c.negative.magnitude, c.positive.magnitude);
    result.ratios.zeroToPositive = ratioToPositive(c.zero.magnitude, c.positive.magnitude);
    return result;
}

long double toPercent(double ratio) {
    return static_cast<long double>(ratio) * 100.0L;
}

}  // namespace trivane::cli
