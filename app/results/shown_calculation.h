// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/phase_order.h"
#include "engine/sequence_components.h"

namespace trivane::app {

/// One Calculate as the window showed it: the three phasors as they went to
/// the engine (folded, the leading phase first) and what the engine gives
/// for them.
struct ShownCalculation {
    OrderedPhasors ordered;
    SequenceComponents components;
};

}  // namespace trivane::app
