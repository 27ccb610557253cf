// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/window_diagram.h"

namespace trivane::recording {

DiagramSet diagramSetOf(const WindowValues& values, PhaseRotation rotation, int decimals) {
    const auto& [a, b, c] = values.phases;
    DiagramSet set{{a, b, c},
                   {Phase::A, Phase::B, Phase::C},
                   values.figures.components,
                   DiagramReference::RecordChannel,
                   decimals};
    if (rotation == PhaseRotation::ACB) {
        set.phasors = {a, c, b};
        set.phases = {Phase::A, Phase::C, Phase::B};
    }
    return set;
}

}  // namespace trivane::recording
