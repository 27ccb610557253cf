// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "comtrade/config.h"

// Three-phase groups among a record's analog channels: the phases A, B, C of
// one current or one voltage, found from the channels' names and phase fields
// or named by the user.

namespace trivane::recording {

enum class Quantity { Current, Voltage };

struct ChannelGroup {
    std::string name;  ///< e.g. "I", "V", "IW": the channels' common name
    Quantity quantity = Quantity::Current;
    std::array<std::size_t, 3> channels{};  ///< analog indices of phases A, B, C
};

/// Every complete group, in the order of their first channels. Throws
/// RecordError (naming the channels it did find) when there is none.
std::vector<ChannelGroup> findGroups(const comtrade::RecordConfig& config, const std::string& file);

/// The group of the three named channels, in the order A, B, C. Throws
/// RecordError for a name the record does not have.
ChannelGroup namedGroup(const comtrade::RecordConfig& config, const std::string& file,
                        Quantity quantity, const std::array<std::string, 3>& names);

/// The analog channel called `name` (blanks around names ignored, letter case
/// only where that is unambiguous). Throws RecordError.
std::size_t channelNamed(const comtrade::RecordConfig& config, const std::string& file,
                         const std::string& name);

}  // namespace trivane::recording
