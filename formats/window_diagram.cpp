// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/window_diagram.h"

namespace trivane::recording {

// Repacks one analysed window as a diagram set, in the fixed order A, B, C and with the record's
// channel as angle reference.
DiagramSet diagramSetOf(const WindowValues& values, PhaseRotation rotation, int decimals) {
    return {values.phases,
            {Phase::A, Phase::B, Phase::C},
            values.figures.components,
            DiagramReference::RecordChannel,
            decimals,
            rotation};
}

}  // namespace trivane::recording
