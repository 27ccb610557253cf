// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "analysis/event_summary.h"
#include "analysis/status_events.h"
#include "formats/result_rows.h"
#include "recording/estimate_run.h"

// A record's summary and its status changes as the front ends write them: the
// summary as one JSON object or a short text report, the status changes as
// rows of time_s, channel and value (text, CSV or JSON Lines). Window figures
// use the field names of the window rows, so a fault's figures read as a row
// of --recording output does.

namespace trivane::recording {

/// The summary as one JSON object and a line end: frequency, warnings (the
/// reader's, the run's and the rotation found), rotation (used, found,
/// given), trigger_s, faults_looked_for_from_s (null where the record is too
/// short to look for one, or has no current group), faults (group, groups,
/// fault_type, faulted_phases, stages, present_at_start,
/// energised_into_fault, inception_s, clearing_s, duration_s, pole_openings,
/// prefault, fault, location, location_unit, location_per_unit,
/// location_outside, location_method, location_loop, apparent_impedance,
/// no_location, from_voltages, phase_from_voltages, outside_object,
/// residual_current, ct_saturation_s, warnings), disturbances (kind, group,
/// groups, start_s, end_s, current_rise, voltage_percent, power_factor,
/// second_harmonic_percent, description), sags (group, kind, phases, start_s,
/// end_s, duration_s, residual, residual_percent, reference,
/// reference_source, curves) and voltage_references (group, reference, source,
/// note); null where a figure is not known. Numbers have `decimals` places,
/// times kTimeDecimals. `moreMembers` ("key":value,...) is written after
/// voltage_references, as it is.
std::string summaryJson(const analysis::EventSummary& summary, const EstimateRun& analysis,
                        const analysis::EventSummarySettings& settings, int decimals,
                        std::string_view moreMembers = {});

/// The summary as a short report a person reads first. With `fromTrigger`,
/// and where the record places its trigger, the instants in it count from
/// the trigger, as a window set to count from it shows them.
std::string summaryText(const analysis::EventSummary& summary, const EstimateRun& analysis,
                        const analysis::EventSummarySettings& settings, int decimals,
                        bool fromTrigger = false);

/// Rows of status changes: time_s, channel, value (0 or 1).
class StatusRows {
public:
    StatusRows(RowFormat format, const comtrade::RecordConfig& config);

    /// A header line (text and CSV), or nothing (JSON Lines).
    void appendHeader(std::string& out) const;
    void appendRow(std::string& out, const analysis::StatusChange& change) const;

private:
    RowFormat format_;
    const comtrade::RecordConfig& config_;
    std::size_t nameWidth_ = 7;
};

}  // namespace trivane::recording
