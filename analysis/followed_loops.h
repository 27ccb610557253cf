// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <vector>

#include "analysis/event_summary.h"
#include "analysis/loop_impedance.h"
#include "analysis/loop_trajectories.h"
#include "analysis/zones.h"
#include "comtrade/record.h"
#include "recording/estimate_run.h"

// Every loop followed through a whole record on windows followingStep apart,
// in one pass: when each came into each zone, and each fault's loops through
// the plane. The command line's summary and the window's R-X panel report
// the same pass, so that they cannot disagree on when a zone was entered.

namespace trivane::analysis {

struct FollowedLoops {
    std::vector<LoopSource> sources;
    /// How far apart the windows lie.
    double stepSeconds = 0.0;
    /// Each loop's first entry into each zone; only for sources in ohms,
    /// since the zones are set in ohms.
    std::vector<ZoneEntry> entries;
    /// Each fault's loops, from its pre-fault window to past its clearing.
    std::vector<LoopTrajectory> trajectories;
};

/// Streams the record once more under `settings` (their range dropped: the
/// whole record), `summary` being what happened in it under the same
/// settings. Without `zones`, no entries. Throws RecordError.
FollowedLoops followLoops(const comtrade::RecordSource& source,
                          recording::EstimateSettings settings, const EventSummary& summary,
                          const std::optional<GroundCompensation>& compensation,
                          const ZoneSettings* zones,
                          TrajectoryLoops loops = TrajectoryLoops::Faulted);

}  // namespace trivane::analysis
