// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "analysis/event_summary.h"
#include "analysis/record_alignment.h"
#include "analysis/two_ended_location.h"
#include "recording/estimate_run.h"

// The summary of a fault recorded at both ends of a line: the local record's
// summary as ever, the remote record's beside it, how the two were put on one
// time base, and each fault located from both ends with each end's own
// single-ended result beside it.

namespace trivane::recording {

struct TwoEndedReport {
    const analysis::EventSummary& localSummary;
    const EstimateRun& local;
    const analysis::EventSummarySettings& localSettings;
    const analysis::EventSummary& remoteSummary;
    const EstimateRun& remote;
    const analysis::EventSummarySettings& remoteSettings;
    const analysis::RecordAlignment& alignment;
    /// Empty without a line.
    const std::vector<analysis::TwoEndedFinding>& findings;
};

/// The local summary's JSON object with three members more: remote (the
/// remote record's summary object), alignment (offset_s, by,
/// clock_difference_s, time_zone_offset_s, inception_offset_s, tolerance_s,
/// explanation) and two_ended (null without a line; per fault: fault and
/// remote_fault, indices into each summary's faults; location, location_unit,
/// per_unit, method and synchronisation_angle_deg of the result to read
/// first; synchronised and unsynchronised, each method's own; prefault_angle_deg;
/// local_single_ended and remote_single_ended; caveat).
std::string twoEndedSummaryJson(const TwoEndedReport& report, int decimals);

/// The local summary's report, the alignment and each two-ended location,
/// then the remote record's report.
std::string twoEndedSummaryText(const TwoEndedReport& report, int decimals);

}  // namespace trivane::recording
