// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "comtrade/config.h"
#include "comtrade/record_error.h"
#include "recording/quantity.h"

// Three-phase groups among a record's analog channels: the phases A, B, C of
// one current or one voltage, found from the channels' names, phase fields
// and units together, or named by the user.

namespace trivane::recording {

struct ChannelGroup {
    std::string name;  ///< e.g. "I", "V", "IW": the channels' common name
    Quantity quantity = Quantity::Current;
    std::array<std::size_t, 3> channels{};  ///< analog indices of phases A, B, C
    /// The circuit field the three channels share; empty where they differ
    /// (a field that numbers or repeats each channel names no circuit).
    std::string circuit;
};

/// Why channels that name a phase are in no group.
enum class LeftOutReason {
    ComputedValues,       ///< magnitudes, angles, frequencies, per-unit values: not samples
    DirectCurrent,        ///< a direct current has no phases
    PhaseFieldDisagrees,  ///< the name says one phase, the phase field another
    IncompleteSet,        ///< no channel named like them for some phase
    RepeatedPhase,        ///< a phase twice over, and nothing tells which go together
    UnlikeNames,          ///< all three phases, but named too unlike to be one group
};

/// Channels left out of every group for one reason.
struct LeftOut {
    LeftOutReason reason = LeftOutReason::IncompleteSet;
    std::vector<std::size_t> channels;  ///< analog indices, in record order
    /// The quantity the channels would have been phases of, for the reasons
    /// about sets (IncompleteSet, RepeatedPhase, UnlikeNames).
    std::optional<Quantity> quantity;
    std::vector<std::string> missingPhases;  ///< IncompleteSet: "C", or "L2", "L3"
};

/// A channel read as one phase of a current or voltage.
struct PhaseChannel {
    std::size_t channel = 0;
    Quantity quantity = Quantity::Current;
    int phase = 0;  ///< 0, 1, 2 for A, B, C
};

struct GroupSearch {
    /// Every complete group, in the order of their first channels.
    std::vector<ChannelGroup> groups;
    /// The channels that name a phase but are in no group, by reason, in the
    /// order of their first channels.
    std::vector<LeftOut> leftOut;
    /// Every channel read as a phase, in record order.
    std::vector<PhaseChannel> phases;
};

/// The record's groups, and the channels that name a phase and are left out.
GroupSearch searchGroups(const comtrade::RecordConfig& config);

/// Every complete group, in the order of their first channels. Throws
/// RecordError (naming the channels it did find) when there is none.
std::vector<ChannelGroup> findGroups(const comtrade::RecordConfig& config, const std::string& file);

/// The error for a record in which `search` found no group: what it found
/// instead.
comtrade::RecordError noGroupError(const comtrade::RecordConfig& config, const std::string& file,
                                   const GroupSearch& search);

/// `search` with the user's `named` groups first, each in place of the found
/// groups of its quantity (and of any found group that shares a channel with
/// it); found groups of a quantity not named stay. What is left out then
/// leaves out the named quantities' channels and the named channels.
GroupSearch withNamedGroups(GroupSearch search, const std::vector<ChannelGroup>& named);

/// One sentence naming the channels `leftOut` holds and why they are in no
/// group ("channels VA, VB were left out of every group: VA, VB lack phase
/// C"); empty where there are none.
std::string leftOutWarning(const comtrade::RecordConfig& config,
                           const std::vector<LeftOut>& leftOut);

/// The group of the three named channels, in the order A, B, C. Throws
/// RecordError for a name the record does not have.
ChannelGroup namedGroup(const comtrade::RecordConfig& config, const std::string& file,
                        Quantity quantity, const std::array<std::string, 3>& names);

/// The analog channel called `name` (blanks around names ignored, letter case
/// only where that is unambiguous). Throws RecordError.
std::size_t channelNamed(const comtrade::RecordConfig& config, const std::string& file,
                         const std::string& name);

}  // namespace trivane::recording
