// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/phase_order.h"
#include "engine/set_figures.h"

// The figures of one set as every front end lists them, each with its label
// and value: the calculator's table under the diagram and its copy, the
// recording window, and the command line's report all take their names and
// their "Invalid" from here.

namespace trivane {

/// What a list or a CSV cell shows where a ratio cannot be formed.
inline constexpr std::string_view kInvalidText = "Invalid";

/// What JSON holds there.
inline constexpr std::string_view kInvalidJson = "null";

/// What a list or a CSV cell shows for a ratio of a group without signal,
/// whose ratios would be those of noise (null in JSON).
inline constexpr std::string_view kNoSignalText = "\u2014";

/// One component of a set.
struct ComponentFigure {
    std::string_view label;        ///< short, for a table: "I0", "3I2"
    std::string_view description;  ///< long, for a report: "I0  zero"
    Phasor value;
    bool snapped = false;  ///< the snap limit set its magnitude to zero
};

/// One ratio of a set.
struct RatioFigure {
    std::string_view label;        ///< short, for a table: "IEC factor |I2|/|I1|"
    std::string_view description;  ///< long, for a report
    std::optional<double> ratio;   ///< empty where its denominator is zero

    /// The ratio in percent, from the exact product; empty as the ratio is.
    std::optional<long double> percent() const;
};

/// Every figure of a set in the order the lists give them.
struct FigureList {
    /// I0, I1 and I2, then 3I0 and 3I2.
    std::array<ComponentFigure, 5> components;
    /// The unbalance min(|I1|,|I2|) / max(|I1|,|I2|), the IEC factor
    /// |I2|/|I1|, |I0|/|I1|, the NEMA LVUR and the IEEE PVUR.
    std::array<RatioFigure, 5> ratios;
};

FigureList figureListOf(const SetFigures& figures);

/// Whose components the figures are where the window let `leading` take
/// phase A's place: "Components of phase B, which leads". Empty where phase
/// A leads, whose components they are by custom. Angles stay on the inputs'
/// 0° reference either way; only the phase they belong to changes.
std::string componentOwnerText(Phase leading);

}  // namespace trivane
