// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "comtrade/config.h"
#include "comtrade/record.h"
#include "recording/groups.h"

// What a group's channels are beyond their samples: the unit their values
// count in, the smallest level they resolve, and the voltages measured with
// a group of currents.

namespace trivane::analysis {

/// The smallest level a group's channels resolve: as many steps of the
/// coarsest channel's a as the windows' no-signal rule counts
/// (WindowAssembly::kNoSignalSteps), through the transformer ratio where the
/// values are converted, and times `sampleScale` (√2 where the samples' peaks
/// read RMS); 0 for FLOAT32 data, whose steps follow the value.
double resolutionFloor(const comtrade::RecordConfig& config, const recording::ChannelGroup& group,
                       comtrade::ValueBasis basis, double sampleScale = 1.0);

/// The voltage group measured at the same place as current group `current`:
/// the one named alike (IA/VA, "Line1 I"/"Line1 V"), else the one on the
/// same circuit, else, where the record has one group of each, that one.
/// Empty where none is known to be: a location from voltages measured
/// elsewhere would be no location at all.
std::optional<std::size_t> pairedVoltageGroup(const std::vector<recording::ChannelGroup>& groups,
                                              std::size_t current);

/// What one unit of a channel is in volts or amperes: 1000 for kV and kA.
double unitScale(std::string_view unit);

}  // namespace trivane::analysis
