// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "analysis/even_grid.h"
#include "analysis/power.h"
#include "recording/estimate_run.h"

// A record's power window by window: every current group with the voltage
// group measured with it (pairedVoltageGroup), over one-cycle windows at the
// run's step, each channel's spectrum taken on the window's even grid with
// its skew turned back harmonic by harmonic.

namespace trivane::analysis {

struct PowerPair {
    std::size_t current = 0;  ///< group indices
    std::size_t voltage = 0;
    /// The product of the groups' first channels' units; the other phases
    /// are converted to theirs.
    PowerUnit unit;
};

/// Each current group of `analysis` that has a voltage group to go with it.
std::vector<PowerPair> powerPairs(const recording::EstimateRun& analysis);

struct PowerWindow {
    double seconds = 0.0;  ///< the window's last grid point
    std::size_t pair = 0;  ///< into powerPairs()
    GridFit fit = GridFit::Direct;
    /// Empty in a gap: the samples are not evenly spaced, or missing.
    std::optional<PowerFigures> figures;
};

/// Streams the record of `analysis` and calls `sink` for every window and
/// pair, in time order; returns the windows dropped at the record's end
/// (GridStream::dropped). Throws RecordError.
std::uint64_t streamPower(const recording::EstimateRun& analysis,
                          const std::vector<PowerPair>& pairs,
                          const std::function<void(const PowerWindow&)>& sink);

}  // namespace trivane::analysis
