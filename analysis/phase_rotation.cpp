// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/phase_rotation.h"

#include <cmath>

#include "analysis/fault_type.h"

namespace trivane::analysis {

std::optional<PhaseRotation> rotationOf(const std::array<std::complex<double>, 3>& phases) {
    const SequenceSet s = sequencesOf(phases, PhaseRotation::ABC);
    const double zero = std::abs(s.zero);
    const double positive = std::abs(s.positive);
    const double negative = std::abs(s.negative);
    if (!std::isfinite(positive) || !std::isfinite(negative) || !std::isfinite(zero)) {
        return std::nullopt;
    }
    if (positive > 0.0 && negative <= kBalancedRotationShare * positive &&
        zero <= kBalancedRotationShare * positive) {
        return PhaseRotation::ABC;
    }
    if (negative > 0.0 && positive <= kBalancedRotationShare * negative &&
        zero <= kBalancedRotationShare * negative) {
        return PhaseRotation::ACB;
    }
    return std::nullopt;
}

}  // namespace trivane::analysis
