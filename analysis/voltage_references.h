// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

#include "comtrade/config.h"
#include "comtrade/record.h"
#include "recording/groups.h"

// What a voltage group's sags and swells may be measured against. The
// voltage before the first event is the reference only where there is one:
// live, a sine, and not a fault already under way. Otherwise the voltage the
// channels are rated at, where their transformer fields give it, or none.

namespace trivane::analysis {

enum class ReferenceSource {
    PreEvent,  ///< the voltage before the first event
    Given,     ///< --reference-voltage
    Nominal,   ///< the channels' rating
    None,      ///< no reference: no sag or swell is measured
};

/// Why the voltage before the first event is not the reference.
enum class PreEventProblem {
    None,
    NoSignal,       ///< the group carries no signal at all
    DeadBefore,     ///< the voltages are dead until the event
    StartsInFault,  ///< a fault is present at the first sample
    NoValues,       ///< the record holds no quiet value before the first event
};

struct VoltageReference {
    std::size_t group = 0;
    std::optional<double> value;  ///< phase to neutral, RMS, in the values' units
    ReferenceSource source = ReferenceSource::None;
    PreEventProblem problem = PreEventProblem::None;
};

/// The phase-to-neutral voltage a voltage group is rated at, in the units of
/// its values in `basis`: where each channel's transformer fields read a
/// standard secondary rating (100 to 120 V between phases, or that over √3)
/// and a primary one, and the three agree. Empty otherwise (a ratio written
/// as 100 to 1 says nothing of the rating).
std::optional<double> nominalPhaseVoltage(const comtrade::RecordConfig& config,
                                          const recording::ChannelGroup& group,
                                          comtrade::ValueBasis basis);

}  // namespace trivane::analysis
