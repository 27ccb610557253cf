// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <complex>
#include <optional>
#include <string>

#include "engine/sequence_components.h"

// Which phases a fault involves, and whether it involves ground, from what
// the fault added to the currents (the superimposed currents: fault minus
// pre-fault load, in one frame of time).
//
// Ground involvement comes from the residual: 3·ΔI0 of at least a tenth of
// the largest superimposed phase current. A fault whose ΔI2 is under a
// quarter of ΔI1 is balanced: ABC. For the others the classic sectors of
// angle(ΔI2) − angle(ΔI0) choose the phase family (around 0°: AG or BCG;
// −120°: BG or CAG; +120°: CG or ABG), and angle(ΔI2) − angle(ΔI1) chooses
// between its single-phase and its two-phase fault (0° or 180° in family A,
// and so on). Where the two disagree by more than 30° (a two-phase-to-ground
// fault through a large resistance turns ΔI0 away from ΔI2) the six sectors
// of angle(ΔI2) − angle(ΔI1) alone decide; they do not depend on the
// zero-sequence network at all. Faults without ground are told apart by
// angle(ΔI2) − angle(ΔI1) alone: 60° AB, 180° BC, −60° CA.

namespace trivane::analysis {

struct FaultKind {
    std::array<bool, 3> phases{};  ///< A, B, C as the group maps its channels
    bool ground = false;

    /// AG, BG, CG, AB, BC, CA, ABG, BCG, CAG or ABC.
    std::string name() const;
    friend bool operator==(const FaultKind&, const FaultKind&) = default;
};

/// Share of the largest superimposed phase current that 3·ΔI0 must reach for
/// the fault to involve ground.
inline constexpr double kGroundShare = 0.1;
/// Largest |ΔI2| / |ΔI1| of a balanced (three-phase) fault.
inline constexpr double kBalancedShare = 0.25;

/// Zero-, positive- and negative-sequence parts of three phasors A, B, C.
struct SequenceSet {
    std::complex<double> zero;
    std::complex<double> positive;
    std::complex<double> negative;
};

/// The sequences of `phases` under `rotation`.
SequenceSet sequencesOf(const std::array<std::complex<double>, 3>& phases, PhaseRotation rotation);

/// The fault that superimposed phase currents `delta` (A, B, C) show, under
/// `rotation` (A-C-B swaps the roles of B and C). Empty where the largest is
/// not above `floor`, or where only zero-sequence current flows, which names
/// no phase.
std::optional<FaultKind> classifyFault(const std::array<std::complex<double>, 3>& delta,
                                       PhaseRotation rotation, double floor);

}  // namespace trivane::analysis
