// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "comtrade/config.h"
#include "recording/quantity.h"

// What one analog channel is, as far as three-phase groups go: which phase of
// which current or voltage, read from its name, its phase field and its unit
// together, and what the channels of one group have in common.

namespace trivane::recording {

/// How a channel that names a phase stands towards the groups.
enum class ChannelStanding {
    Phase,           ///< samples of one phase of a current or a voltage
    ComputedValues,  ///< a magnitude, angle, frequency or per-unit value a device worked out
    DirectCurrent,
    PhaseFieldDisagrees,  ///< its name says one phase and its phase field another
};

struct ChannelReading {
    std::size_t channel = 0;  ///< analog index
    ChannelStanding standing = ChannelStanding::Phase;
    Quantity quantity = Quantity::Current;
    int phase = 0;     ///< 0, 1, 2 for the first, second and third phase
    int alphabet = 0;  ///< the names its phases go by (phaseNames)
    /// The name in lower case with its phase marked: alike for the three
    /// phases of one group.
    std::string nameKey;
    /// nameKey with each number marked, and the numbers so marked: the
    /// names of a device's numbered inputs (F1-IA, F2-IB) differ only there.
    std::string numberedKey;
    std::vector<std::string> numbers;
    std::string circuit;  ///< trimmed, as written
    /// The name without its phase ("Line1 I" for "Line1 IA"); empty where
    /// the name says nothing more than the phase, or does not say the phase.
    std::string shownName;
    char letter = 'I';  ///< I, V or U, for a group named by its quantity
    /// The name is one letter of R, S, T or U, V, W and nothing else says the
    /// phase: a phase beside the other two, but alone as likely the
    /// quantity's own name (a single voltage "U").
    bool bareLetter = false;
};

/// What `analog` (analog channel `index`) is; empty for a channel that is no
/// phase: a neutral, a voltage between two phases, or one whose name and
/// fields name no phase of a current or voltage.
std::optional<ChannelReading> readChannel(const comtrade::AnalogChannel& analog, std::size_t index);

/// The names the phases of `alphabet` go by: A, B, C; L1, L2, L3; R, S, T; U, V, W.
const std::array<std::string_view, 3>& phaseNames(int alphabet);

}  // namespace trivane::recording
