// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "comtrade/config.h"
#include "comtrade/samples.h"
#include "recording/recording_session.h"

// What primary and secondary values ask of a record's channels: which of them
// a transformer ratio applies to, which still lack one, and what a line's
// ohms become when the values shown change.

namespace trivane::app {

/// Whether a transformer ratio applies to `channel`: an alternating current
/// or voltage, not a frequency, an angle or a direct voltage.
bool ratioApplies(const comtrade::AnalogChannel& channel);

/// The channels `basis` needs a ratio for: those of the groups and those
/// `shown` on their own that a ratio applies to and that have no values in
/// `basis`, in the record's order.
std::vector<std::size_t> channelsLackingRatio(const recording::RecordingSession& session,
                                              const std::vector<std::size_t>& shown,
                                              comtrade::ValueBasis basis);

/// What multiplies ohms taken in `from` values to give them in the values
/// the session shows: the voltages' factor over the currents', alike for
/// every voltage and current group. Empty where a group has no values in
/// one of the two, or the groups' ratios differ.
std::optional<double> ohmsFactor(const recording::RecordingSession& session,
                                 comtrade::ValueBasis from);

}  // namespace trivane::app
