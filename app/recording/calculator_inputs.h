// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <array>

#include "engine/sequence_components.h"

class TGUI_F;

namespace trivane::app {

/// Why `phases` (A, B, C) do not fit the calculator's six inputs, naming
/// each value beyond its input's bounds; empty when they fit. The inputs
/// would pull such a value to the bound, and a clamped fault current is a
/// wrong answer that looks right.
QString calculatorBoundsProblem(const TGUI_F& calculator, const std::array<Phasor, 3>& phases);

/// Writes `phases` into the six inputs and runs Calculate. The caller has
/// checked the bounds.
void calculateWith(TGUI_F& calculator, const std::array<Phasor, 3>& phases);

}  // namespace trivane::app
