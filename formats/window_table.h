// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "formats/result_rows.h"
#include "recording/estimate_run.h"
#include "recording/groups.h"

// The table of a record's windows, one row per window and group: the window's
// time, its group and each phase, then the result fields of batch rows, then
// the frequency measured in the window. What the command line's --recording
// writes and what the recording window exports, so that both give the same
// file.

namespace trivane::recording {

/// Places of the window times: a microsecond, finer than any record's rate.
inline constexpr int kTimeDecimals = 6;
/// Places of a measured frequency: a millihertz, what a reading resolves.
inline constexpr int kFrequencyDecimals = 3;

/// The columns in front of the result fields: time_s, group, a_magnitude,
/// a_angle_deg, b_..., c_....
std::vector<LeadingColumn> windowColumns();

/// The columns after them: frequency_hz, the frequency measured in the
/// window (empty, null in JSON, where none is).
std::vector<LeadingColumn> windowTrailingColumns();

class WindowRows {
public:
    /// Rows of `analysis`' windows with `decimals` places (the time has
    /// kTimeDecimals); the text table names the reference channel.
    WindowRows(RowFormat format, const EstimateRun& analysis, int decimals);

    void appendHeader(std::string& out) const { writer_->appendHeader(out); }

    /// One row. A gap leaves every value empty (null in JSON) but its
    /// frequency; a ratio that cannot be formed is "Invalid" as in batch
    /// rows, and the ratios of a group without signal are kNoSignalText (null
    /// in JSON).
    void appendRow(std::string& out, const GroupWindow& window) const;

private:
    std::vector<std::string> groupNames_;
    int decimals_;
    std::unique_ptr<RowWriter> writer_;
};

}  // namespace trivane::recording
