// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>

#include "engine/sequence_components.h"

// How the calculator window prepares its inputs: every angle is folded into
// about ±180°, and the phase nearest 0° in whole degrees leads, keeping the
// cyclic order A → B → C. Shared by every front end that promises the
// window's results.

namespace trivane {

/// Folds an angle in degrees: whole turns are removed when its whole part
/// exceeds 360, then one turn when its whole part exceeds 180. The fraction
/// survives.
double normalizeAngle(double degrees);

enum class Phase { A, B, C };

/// 'A', 'B' or 'C'.
char letterOf(Phase phase);

/// Three phasors in the order they go to the engine, each with the phase it
/// was given as.
struct OrderedPhasors {
    std::array<Phasor, 3> phasors{};
    std::array<Phase, 3> phases{Phase::A, Phase::B, Phase::C};

    Phase leading() const { return phases[0]; }
};

/// The phase whose folded angle is nearest 0 in whole degrees; ties go to the
/// earlier of A, B, C.
Phase leadingPhase(double foldedA, double foldedB, double foldedC);

/// Folds the three angles and rotates (A, B, C) so the leading phase comes
/// first.
OrderedPhasors orderLikeWindow(const Phasor& a, const Phasor& b, const Phasor& c);

}  // namespace trivane
