// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/sequence_components.h"
#include "formats/phasor_text.h"

// Phases A, B and C from the cells a user gives them in: three cells that
// each hold a whole phasor, or six numbers, magnitude and angle (or real and
// imaginary part) of each phase in turn. The command line's batch rows and
// the window's paste read their cells here, so that both take the same text
// and name a problem in the same words; each says where the cell was in its
// own terms (a field number, a phase of the clipboard).

namespace trivane {

enum class CellLayout {
    Phasors,      ///< three cells, each a whole phasor ("10∠-120", "12+j24")
    Polar,        ///< six: magnitude, angle in degrees of A, then B, then C
    Rectangular,  ///< six: real part, imaginary part of A, then B, then C
};

/// 3 for Phasors, else 6.
std::size_t cellCount(CellLayout layout);

/// What cell `index` holds in a file's terms: "magA", "imC", "phase B".
std::string_view cellName(CellLayout layout, std::size_t index);

/// What cell `index` holds in words: "magnitude", "imaginary part"; for a
/// whole phasor, "phasor".
std::string_view cellPart(CellLayout layout, std::size_t index);

/// Why the cells gave no phases.
struct CellProblem {
    enum class Kind {
        Empty,     ///< the cell holds nothing at all
        Unread,    ///< the cell's text is no number (or no phasor)
        Overflow,  ///< a phase's real and imaginary parts are too large together
    };
    Kind kind = Kind::Unread;
    std::size_t cell = 0;   ///< the first cell of the phase, for Overflow
    std::size_t phase = 0;  ///< 0, 1, 2 for A, B, C
    /// The cell's text quoted and what is wrong with it ("\"x\" is not a
    /// number", "\"1@\" is not a phasor: ..."), or for Overflow "the
    /// magnitude is out of range"; empty for Empty.
    std::string text;
};

struct CellsRead {
    std::array<Phasor, 3> phases{};
    std::optional<CellProblem> problem;  ///< set where `phases` is not
};

/// Reads cellCount(layout) cells; blanks around a cell's text are no part of
/// it, though a problem quotes the cell as given. A negative polar
/// magnitude is kept as written.
CellsRead readPhasorCells(std::span<const std::string_view> cells, CellLayout layout,
                          NumberSyntax syntax);

}  // namespace trivane
