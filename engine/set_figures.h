// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <optional>

#include "engine/sequence_components.h"

// Every figure a front end reports for one set of three phasors: the
// components and the unbalance definitions of the same phases.

namespace trivane {

/// Every figure the reports show for one set.
struct SetFigures {
    SequenceComponents components;
    std::optional<double> lineVoltageUnbalance;   ///< NEMA LVUR, as a ratio
    std::optional<double> phaseVoltageUnbalance;  ///< IEEE PVUR, as a ratio
    Phasor threeI0;
    Phasor threeI2;
};

/// The components of a, b, c under `rules`, and the unbalance definitions of
/// the same phases. Throws ArithmeticFault.
SetFigures figuresOf(const Phasor& a, const Phasor& b, const Phasor& c,
                     const DecompositionRules& rules);

/// The figures of a, b, c whose components were taken already. Throws
/// ArithmeticFault.
SetFigures figuresOf(const std::array<Phasor, 3>& phases, const SequenceComponents& components);

/// figuresOf of a set converted already.
SetFigures figuresOf(const PhaseSet& phases, const SequenceComponents& components);

}  // namespace trivane
