// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "analysis/zones.h"

// When each loop came into each zone, as the record summary reports it: a
// JSON member beside the summary's own, and a section after its text.

namespace trivane::recording {

struct ZoneReport {
    std::vector<analysis::ZoneEntry> entries;
    /// The current group of each loop source, by source.
    std::vector<std::string> groups;
    /// How far apart the windows the zones were followed on lie.
    double windowStepSeconds = 0.0;
    /// Sentences on what was not followed, and why.
    std::vector<std::string> notes;
};

/// "zones":{"window_step_s":...,"entries":[{"group","loop","zone",
/// "entered_s","left_s","stayed_s"}...],"notes":[...]}: left_s and stayed_s
/// null where the loop is still inside at the record's end.
std::string zoneReportJsonMember(const ZoneReport& report);

/// The same as a section of the text report, stays also in cycles of
/// `frequencyHz`.
std::string zoneReportText(const ZoneReport& report, double frequencyHz, int decimals);

}  // namespace trivane::recording
