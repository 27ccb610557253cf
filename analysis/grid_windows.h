// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "analysis/even_grid.h"
#include "comtrade/config.h"
#include "recording/estimate_run.h"

// The windows a record's spectra are taken over, as its samples stream by:
// each a whole number of cycles of the frequency on an even grid of its own
// (GridSampler). One-cycle windows end at a sample and follow the step of the
// window rows (a cycle, half a cycle, N samples); the power-quality windows
// of ten or twelve cycles follow one another without gap or overlap from the
// first sample on (16 samples in where they must be interpolated, so that
// the interpolation has the samples before them).

namespace trivane::analysis {

/// Seconds a sample may lie off an even spacing and still count as on it:
/// the rounding of times computed from a rate, or half a timestamp unit
/// where the timestamps time the samples.
double evenSpacingTolerance(const comtrade::RecordConfig& config);

/// One window's values on its grid.
struct GridValues {
    double startSeconds = 0.0;      ///< the first grid point
    double endSeconds = 0.0;        ///< the last grid point: the window's time
    GridFit fit = GridFit::Direct;  ///< Direct, Resampled, or Uneven (no values)
    int points = 0;
    /// The highest frequency the values hold to (GridSampler::Placement).
    double bandHz = 0.0;
    /// Seconds the grid's points stand for, points times their spacing: bin
    /// k of the window's transform lies at k over it. A window kept on its
    /// samples spans a hair more or less than its cycles.
    double spanSeconds = 0.0;

    /// How many of the transform's bins lie below the band.
    double bandBins() const { return bandHz * spanSeconds; }
    /// Per channel, the values at the grid points; empty where Uneven.
    std::vector<const double*> channels;
};

using GridSink = std::function<void(const GridValues&)>;

/// The parts both kinds of windows share: the samples held and the grid.
class GridStream {
public:
    GridStream(std::size_t channels, double tolerance);
    /// Windows dropped at the record's end: their interpolation needs samples
    /// after the last one.
    std::uint64_t dropped() const { return dropped_; }

protected:
    /// The window's values into `values_`, for the sink.
    const GridValues& valuesOf(const GridWindow& window, const GridSampler::Placement& placement);
    /// The spacing of the samples at `index` (of the one before where it is
    /// the newest); 0 where no two are held.
    double spacingAt(std::uint64_t index) const;

    SampleBuffer buffer_;
    GridSampler sampler_;
    double tolerance_;
    std::uint64_t dropped_ = 0;

private:
    std::vector<std::vector<double>> resampled_;
    GridValues values_;
};

/// One-cycle windows ending at samples, `step` apart, as the window rows
/// have them: the first where a whole window is held, the later ones at the
/// first sample at or after each step.
class CycleWindows : public GridStream {
public:
    CycleWindows(std::size_t channels, double frequencyHz, recording::WindowStep step,
                 double tolerance);

    /// `count` samples; `values[c]` points at channel c's values. Calls
    /// `sink` for every window the samples complete, in time order.
    void append(const double* seconds, const double* const* values, std::size_t count,
                const GridSink& sink);
    /// The windows still waiting for samples after them.
    void finish(const GridSink& sink);

private:
    void consider(const GridSink& sink, bool ending);
    GridWindow endingAt(std::uint64_t index) const;

    double period_;
    recording::WindowStep step_;
    double stepSeconds_;
    std::uint64_t next_ = 0;  ///< the next sample that may end a window
    bool started_ = false;
    std::uint64_t lastWindow_ = 0;
    double due_ = 0.0;
};

/// Windows of `cycles` cycles one after another.
class ContiguousWindows : public GridStream {
public:
    ContiguousWindows(std::size_t channels, double frequencyHz, int cycles, double tolerance);

    void append(const double* seconds, const double* const* values, std::size_t count,
                const GridSink& sink);
    void finish(const GridSink& sink);

    double windowSeconds() const { return length_; }

private:
    void consider(const GridSink& sink, bool ending);

    double length_;
    std::optional<double> base_;
    std::uint64_t index_ = 0;  ///< of the next window
};

}  // namespace trivane::analysis
