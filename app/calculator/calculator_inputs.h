// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <array>
#include <functional>

#include "engine/sequence_components.h"

class TGUI_F;

// The six inputs as the commands around the calculator write them: pasted
// phasors and a record's window alike. One check of their bounds and one
// refusal, so that every command says the same thing in the same words.

namespace trivane::app {

/// Why `phases` (A, B, C) do not fit the calculator's six inputs, one line
/// for each value beyond its input's bounds; empty when they fit. The inputs
/// would pull such a value to the bound, and a clamped fault current is a
/// wrong answer that looks right. Values and bounds are written by
/// `valueText`; by default in their shortest full form, as a paste echoes
/// what was pasted.
QString calculatorBoundsProblem(const TGUI_F& calculator, const std::array<Phasor, 3>& phases,
                                const std::function<QString(double)>& valueText = {});

/// A command's refusal to write the inputs: `why`, then that they were left
/// as they were.
QString inputsLeftAsTheyWere(const QString& why);

/// Writes `phases` into the six inputs and runs Calculate. The caller has
/// checked the bounds.
void calculateWith(TGUI_F& calculator, const std::array<Phasor, 3>& phases);

}  // namespace trivane::app
