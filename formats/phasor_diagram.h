// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <string>

#include "engine/phase_order.h"
#include "engine/sequence_components.h"
#include "formats/drawing.h"

// The phasor diagram that every front end draws: the command line writes it
// to a file as SVG, the windows paint the same shapes. Described in plain
// C++, so that no front end needs a drawing library to make it.

namespace trivane {

/// Which phase the drawn set is referred to, for the diagram's subtitle.
enum class DiagramReference {
    PhaseA,         ///< phase A as given
    Leading,        ///< angles folded and the phase nearest 0° leading, as the window does
    RecordChannel,  ///< angles from a fault record's reference channel
};

/// One decomposed set as the engine took it.
struct DiagramSet {
    std::array<Phasor, 3> phasors;  ///< in the order they went to the engine
    std::array<Phase, 3> phases;    ///< which phase each of them is
    SequenceComponents components;
    DiagramReference reference = DiagramReference::PhaseA;
    int decimals = 2;  ///< places of the numbers in the captions
    /// The rotation the components were taken under: each sequence set is
    /// drawn turning as such a system turns.
    PhaseRotation rotation = PhaseRotation::ABC;
    /// Between a number's whole and fractional digits, in UTF-8: a window
    /// passes its user's, so that the diagram reads like the figures beside it.
    std::string decimalPoint = ".";
    /// The letter the components are named by: I0, I1, I2, or for a set of
    /// voltages V0, V1, V2.
    std::string quantity = "I";
};

/// The three phasors and, beside them, the zero-, positive- and
/// negative-sequence sets, each as its three phase phasors, all to one
/// scale. Phases keep their customary colours and also differ in dash
/// pattern and arrowhead, so that the diagram still reads when printed in
/// grey. No two texts overlap.
Drawing phasorDiagram(const DiagramSet& set);

/// The area a window shows the diagram in, in its pixels.
struct DiagramRoom {
    double width = 0.0;
    double height = 0.0;
    /// The window's own text size: no text of the diagram is smaller.
    double textSize = 12.0;
};

/// The diagram laid out for `room` rather than scaled down to it: every text
/// at least the room's text size, the panels in a row, two by two or in a
/// column, whichever gives the largest circles with every caption whole.
/// The page is `room.width` wide and no taller than the room, unless the
/// room is too small even for the smallest circles.
Drawing phasorDiagram(const DiagramSet& set, const DiagramRoom& room);

/// The smallest room at least `width` wide in which phasorDiagram(set, room)
/// keeps every text at `textSize`: no narrower than two panels side by
/// side need, and as tall as the best arrangement at that width needs.
DiagramRoom smallestRoom(const DiagramSet& set, double textSize, double width = 0.0);

/// phasorDiagram(set) as a standalone SVG document; every <text> carries an
/// id ("text-1", ...).
std::string phasorDiagramSvg(const DiagramSet& set);

}  // namespace trivane
