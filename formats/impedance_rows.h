// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "analysis/loop_impedance.h"
#include "formats/result_rows.h"

// The loop impedances of a record's windows as rows: the window's time, the
// current group, and each loop's R and X in the order AG, BG, CG, AB, BC,
// CA; a loop without impedance in a window is empty (null in JSON, "-" in
// text).

namespace trivane::recording {

/// How the ground loops are compensated, as a report says it: "k0
/// 0.667∠0.0°", "RE/RL 0.667, XE/XL 0.700".
std::string compensationText(const analysis::GroundCompensation& compensation);

/// time_s, group, z_ag_r_ohm, z_ag_x_ohm, ..., z_ca_x_ohm.
std::vector<std::string> impedanceColumns();

class ImpedanceRows {
public:
    /// Rows of the loop sources whose current groups are named `groups`
    /// (by source), `decimals` places (the time kTimeDecimals).
    ImpedanceRows(RowFormat format, std::vector<std::string> groups, int decimals);

    /// The header line (CSV and text), or nothing (JSON Lines).
    void appendHeader(std::string& out) const;
    void appendRow(std::string& out, const analysis::LoopWindow& window) const;

private:
    RowFormat format_;
    std::vector<std::string> columns_;
    std::vector<std::string> groups_;
    int decimals_;
    std::size_t groupWidth_ = 5;
};

}  // namespace trivane::recording
