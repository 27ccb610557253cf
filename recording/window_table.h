// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "recording/analysis.h"
#include "recording/groups.h"

// The table of a record's windows as CSV, one row per window and group: what
// the command line's --recording writes with --format csv and what the
// recording window exports, so that both give the same file.

namespace trivane::recording {

/// Places of the window times: a microsecond, finer than any record's rate.
inline constexpr int kTimeDecimals = 6;

/// The header line, newline included: time_s, group, each phase's magnitude
/// and angle, then the columns of batch mode's CSV.
std::string windowCsvHeader();

/// One row, newline included. Numbers have `decimals` places and a "."; a
/// ratio that cannot be formed is "Invalid" as in batch mode; a gap leaves
/// every value field empty.
void appendWindowCsvRow(std::string& out, const GroupWindow& window,
                        const std::vector<ChannelGroup>& groups, int decimals);

}  // namespace trivane::recording
