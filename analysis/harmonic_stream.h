// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "analysis/grid_windows.h"
#include "analysis/harmonics.h"
#include "analysis/iec_harmonics.h"
#include "recording/estimate_run.h"

// The spectra of a record's channels window by window, as its samples
// stream by: the power-quality windows (IecSpectrum, one after another, or
// aggregated fifteen at a time), or one-cycle windows at the window rows'
// step (CycleHarmonics). Every window is synchronised to the frequency the
// run uses (EstimateRun::frequencyHz()).

namespace trivane::analysis {

struct HarmonicStreamSettings {
    /// Analog channels; empty: every one.
    std::vector<std::size_t> channels;
    /// One-cycle spectra at the run's step instead of the power-quality windows.
    bool oneCycle = false;
    /// The power-quality windows aggregated kAggregatedWindows at a time.
    bool aggregate = false;
};

struct HarmonicWindow {
    double startSeconds = 0.0;
    double seconds = 0.0;  ///< the window's last grid point
    /// Direct, Resampled, or Uneven: a gap, its spectra all empty (an
    /// aggregate with any window a gap is one).
    GridFit fit = GridFit::Direct;
    double bandHz = 0.0;
    /// Per channel of the settings (or every one), in their order: the
    /// spectrum the windows' kind gives.
    std::vector<IecSpectrum> iec;
    std::vector<CycleHarmonics> cycle;
};

struct HarmonicStreamEnd {
    /// Windows due where the record ends within the interpolation's reach.
    std::uint64_t dropped = 0;
    int cycles = 0;  ///< of a power-quality window
};

/// The channels the stream follows: the settings', or every analog one.
std::vector<std::size_t> harmonicChannels(const recording::EstimateRun& analysis,
                                          const HarmonicStreamSettings& settings);

/// Streams the record of `analysis` (its value basis, its √2 of RMS-scaled
/// samples, its --from/--to range on the windows' times) and calls `sink`
/// for every window in time order. Throws RecordError.
HarmonicStreamEnd streamHarmonics(const recording::EstimateRun& analysis,
                                  const HarmonicStreamSettings& settings,
                                  const std::function<void(const HarmonicWindow&)>& sink);

}  // namespace trivane::analysis
