// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "analysis/power_stream.h"
#include "formats/figure_rows.h"
#include "recording/estimate_run.h"

// The rows of a record's power, one per window and current group: time_s,
// group (the current group), per phase p_a, q_a, s_a, pf_a (the
// fundamental's; likewise _b, _c), p_total, q_total, s_total (the phases'
// S summed), pf_total, then the four-wire effective quantities: p_active
// (every frequency), p_harmonic, s_arithmetic (Σ V·I over every frequency),
// se, se1, sen, p1_pos, q1_pos, s1_pos, su1, dei, dev, seh, pf_e, pf1_pos,
// and power_unit, the product of the channels' units (kW for kV and A; Q is
// then in kvar, S in kVA). Empty (null) in a gap; a power factor is empty
// where S is zero or the group has no signal.

namespace trivane::recording {

class PowerRows {
public:
    PowerRows(RowFormat format, const EstimateRun& analysis,
              const std::vector<analysis::PowerPair>& pairs, int decimals);

    void appendHeader(std::string& out) const { rows_.appendHeader(out); }
    void appendWindow(std::string& out, const analysis::PowerWindow& window) const;

private:
    std::vector<std::string> groupNames_;
    std::vector<std::string> units_;
    FigureRows rows_;
    mutable std::vector<FigureCell> cells_;
};

}  // namespace trivane::recording
