// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/phasor_diagram.h"
#include "recording/estimate_run.h"

namespace trivane::recording {

/// A window's phases and components as the phasor diagram takes them, with
/// the rotation they were taken under; angles from the record's reference
/// channel.
DiagramSet diagramSetOf(const WindowValues& values, PhaseRotation rotation, int decimals);

}  // namespace trivane::recording
