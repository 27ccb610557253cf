// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "analysis/event_summary.h"
#include "analysis/followed_loops.h"
#include "analysis/loop_impedance.h"
#include "analysis/loop_trajectories.h"
#include "analysis/zones.h"
#include "comtrade/record.h"
#include "recording/estimate_run.h"
#include "tools/cli/recording_options.h"
#include "tools/cli/run.h"

// The command line's --impedance, and what --zones and --rx-svg add: the six
// loop impedances window by window, each loop's entry into the zones, and
// the R-X diagram of the faults' loops.

namespace trivane::cli {

/// The ground loops' compensation asked for: as given, else the line's;
/// empty where neither is.
std::optional<analysis::GroundCompensation> compensationOf(const RecordingRunOptions& options);

/// What following every loop through the record found, on windows
/// analysis::followingStep apart.
struct FollowedLoops : analysis::FollowedLoops {
    /// Sentences on what could not be followed, and why.
    std::vector<std::string> notes;
};

/// Streams the record once more. Throws RecordError.
FollowedLoops followLoops(const comtrade::RecordSource& source, const RecordingRunOptions& options,
                          const analysis::EventSummary& summary);

/// The R-X diagram of the faults into options.rxSvgPath. Throws StreamError.
void writeRxDiagram(const FollowedLoops& followed, const analysis::EventSummary& summary,
                    const recording::EstimateRun& analysis, const RecordingRunOptions& options);

/// One row per window and current group with voltages: time_s, group and
/// each loop's R and X. Throws RecordError and StreamError.
ExitCode writeImpedance(const comtrade::RecordSource& source, const RecordingRunOptions& options,
                        std::FILE* output, std::FILE* errors);

}  // namespace trivane::cli
