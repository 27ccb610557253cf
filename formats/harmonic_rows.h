// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "analysis/harmonic_stream.h"
#include "formats/figure_rows.h"
#include "recording/estimate_run.h"

// The rows of a record's spectra, one per window and channel: time_s (the
// window's last point), channel, then for the power-quality windows h0 (the
// DC) and the harmonic subgroups h1 to h50, thd_percent and thds_percent,
// and where asked the centred interharmonic subgroups ih0 (between the DC
// and the fundamental) to ih49; for one-cycle windows h0 to h15,
// thd_percent (to the 15th) and the second and fifth harmonic ratios
// h2_ratio_percent and h5_ratio_percent. RMS values in the channel's unit; a
// figure the window's band does not hold, or a gap, is empty (null in JSON).

namespace trivane::recording {

class HarmonicRows {
public:
    HarmonicRows(RowFormat format, const EstimateRun& analysis,
                 const std::vector<std::size_t>& channels, bool oneCycle, bool interharmonics,
                 int decimals);

    void appendHeader(std::string& out) const { rows_.appendHeader(out); }
    /// One row per channel of `window`.
    void appendWindow(std::string& out, const analysis::HarmonicWindow& window) const;

private:
    std::vector<std::string> names_;
    bool oneCycle_;
    bool interharmonics_;
    FigureRows rows_;
    mutable std::vector<FigureCell> cells_;
};

}  // namespace trivane::recording
