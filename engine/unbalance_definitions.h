// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include "engine/sequence_components.h"

// The unbalance definitions that engineers meet besides the window's ratio:
// the NEMA line-voltage and IEEE phase-voltage unbalance, which a meter forms
// from three magnitudes, and the relay quantities 3I0 and 3I2. They take the
// phases as phase-to-neutral phasors; their results do not depend on which
// phase leads.

namespace trivane {

/// NEMA MG-1 line-voltage unbalance (LVUR): the largest deviation of |A−B|,
/// |B−C|, |C−A| from their mean, over the mean. Empty when the line-to-line
/// phasors vanish (three equal phases). Throws ArithmeticFault.
std::optional<double> lineVoltageUnbalance(const Phasor& a, const Phasor& b, const Phasor& c);

/// lineVoltageUnbalance of a set converted already.
std::optional<double> lineVoltageUnbalance(const PhaseSet& phases);

/// IEEE phase-voltage unbalance (PVUR): the largest deviation of |A|, |B|, |C|
/// from their mean, over the mean. Empty when all three are zero. Throws
/// ArithmeticFault.
std::optional<double> phaseVoltageUnbalance(const Phasor& a, const Phasor& b, const Phasor& c);

/// 3·I0, the residual quantity of relay event reports, from the components as
/// the window shows them (after the 0.005 rule).
Phasor threeI0(const SequenceComponents& components);

/// 3·I2, in which negative-sequence relay elements are set, from the components
/// as the window shows them (after the 0.005 rule).
Phasor threeI2(const SequenceComponents& components);

}  // namespace trivane
