// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sequence_components.h"
#include "formats/phasor_cells.h"
#include "formats/phasor_text.h"

// Three phasors pasted as engineers copy them, from a spreadsheet, a report
// or typed text: the window's Paste Phasors and the page's paste read the
// clipboard's text here, so that both split it alike and refuse it in the
// same words.

namespace trivane {

struct PastedPhasors {
    /// The values the text splits into, each as pasted.
    std::vector<std::string> values;
    /// Phasors when any value is written as one, else Polar.
    CellLayout layout = CellLayout::Polar;
    std::optional<std::array<Phasor, 3>> phases;
    /// Why there are no phases, in a sentence or two; empty when there are.
    std::string problem;
};

/// Reads UTF-8 text as six plain numbers (magnitude and angle of A, B and C)
/// or three phasors in any form parsePhasor reads, separated by tabs, line
/// breaks, semicolons, blanks of any kind, or commas unless the syntax takes
/// a comma as the decimal point. A phasor written with blanks inside
/// ("10 ∠ -120", "12 + j24") is one value.
PastedPhasors readPastedPhasors(std::string_view text, NumberSyntax syntax);

}  // namespace trivane
