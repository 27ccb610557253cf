// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <complex>
#include <optional>

#include "engine/sequence_components.h"

// The rotation a balanced set of phasors runs in: A-B-C where nearly all of
// it is positive sequence under A-B-C, A-C-B where nearly all is negative
// sequence (what a record whose B and C channels hold the system's C and B
// shows), neither for an unbalanced set.

namespace trivane::analysis {

/// Largest share of the set's main sequence the other two may reach for the
/// set to count as balanced.
inline constexpr double kBalancedRotationShare = 0.2;

std::optional<PhaseRotation> rotationOf(const std::array<std::complex<double>, 3>& phases);

}  // namespace trivane::analysis
