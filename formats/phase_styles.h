// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "engine/phase_order.h"

// How a phase is drawn wherever the program draws phases (the phasor
// diagram, a record's timeline, the recording window's waveforms), so that a
// phase looks the same in every picture. Red, yellow and blue, darkened
// where needed to stand out on white paper; the dash pattern tells the
// phases apart where the picture is printed in grey.

namespace trivane {

/// A line's colour and dash pattern.
struct LineStyle {
    std::string_view colour;  ///< "#rrggbb"
    std::string_view dashes;  ///< as SVG's stroke-dasharray; empty: solid
};

struct PhaseStyle {
    char letter;  ///< 'A'
    char id;      ///< 'a', as element ids and classes name the phase
    LineStyle line;
    std::string_view colourName;  ///< what a legend calls the colour
    std::string_view lineName;    ///< what a legend calls the dash pattern
    std::string_view arrowFill;   ///< the dashed phase's arrowhead is hollow
};

/// Phases A, B and C, in that order.
inline constexpr std::array<PhaseStyle, 3> kPhaseStyles = {{
    {'A', 'a', {"#c62828", ""}, "red", "solid", "#c62828"},
    {'B', 'b', {"#b8860b", "9 4"}, "yellow", "dashed", "#ffffff"},
    {'C', 'c', {"#1565c0", "2 3"}, "blue", "dotted", "#1565c0"},
}};

/// The style of `phase`.
constexpr const PhaseStyle& phaseStyle(Phase phase) {
    return kPhaseStyles[static_cast<std::size_t>(phase)];
}

}  // namespace trivane
