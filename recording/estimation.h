// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <vector>

#include "recording/sliding_dft.h"

// Phasors of sampled waveforms, one window at a time. The window always spans
// exactly one cycle (half a cycle, or a cycle and a quarter for the cosine
// filter's two outputs): where the samples per cycle are not a whole number,
// or the spacing changes, the waveform is interpolated onto an even grid.

namespace trivane::recording {

enum class PhasorFilter {
    FullCycle,  ///< one-cycle DFT: rejects DC and every harmonic
    HalfCycle,  ///< half-cycle DFT: faster, rejects odd harmonics only
    Cosine,     ///< cosine filter: one-cycle, imaginary part a quarter cycle back
};

/// The last samples of some channels, enough for one window, in contiguous
/// arrays so that a window is a plain slice.
class SampleHistory {
public:
    /// Samples kept beyond the last `keepSeconds`: the first interpolation
    /// nodes of a window that reaches back that far.
    static constexpr std::size_t kNodesBefore = 4;

    SampleHistory(std::size_t channels, double keepSeconds, std::size_t initialCapacity);

    /// Appends one sample; `values` holds one value per channel.
    void push(double seconds, const double* values);
    /// Appends `count` samples; `values[c]` points at channel c's `count` values.
    void append(const double* seconds, const double* const* values, std::size_t count);

    std::size_t size() const { return end_ - begin_; }
    const double* times() const { return times_.data() + begin_; }
    const double* values(std::size_t channel) const { return values_[channel].data() + begin_; }
    /// Samples ever pushed.
    std::size_t pushed() const { return pushed_; }

private:
    void makeRoom();

    double keepSeconds_;
    std::size_t capacity_;
    std::vector<double> times_;
    std::vector<std::vector<double>> values_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::size_t pushed_ = 0;
};

/// Whether a window's estimate holds to the accuracy the estimator promises.
enum class WindowFit {
    Good,
    /// The samples lie too far apart: fewer per cycle than the bound needs.
    TooFewSamples,
    /// Two samples share one instant, so no waveform runs between them.
    SharedInstant,
};

struct WindowCheck {
    WindowFit fit = WindowFit::Good;
    /// Samples per cycle at the window's widest spacing (0 where two share
    /// an instant).
    double samplesPerCycle = 0.0;
};

/// Phasors (RMS, complex) of the windows that end at the newest sample.
///
/// Accuracy: on a pure sine at the frequency given, the vector error of an
/// estimate stays within kAccuracyBound of the sine's RMS value. Windows of a
/// whole number of evenly spaced samples per cycle that the filter fits (at
/// least 4; even for the half cycle; a multiple of 4 for the cosine filter)
/// are exact. Every other window is interpolated, and cubic interpolation
/// meets the bound from kInterpolatedSamplesPerCycle on (measured on every
/// filter, 4 to 40 samples per cycle: 0.089 % at most from 13.5, 0.11 % at
/// 12.1, 0.5 % at 8.3, 6 % at 4.5); check() says where a window falls short.
class PhasorEstimator {
public:
    static constexpr double kAccuracyBound = 0.001;
    static constexpr double kInterpolatedSamplesPerCycle = 13.5;

    /// `samplesPerCycle` sizes the interpolation grid where the samples do not
    /// fall on one; 0 takes it from the first samples' spacing. `mostSamples`,
    /// the most the record can bring, bounds the room taken up front, which
    /// a record of many channels would otherwise multiply.
    /// `keepSeconds`, where it is more than historySeconds(frequencyHz),
    /// keeps that much history instead, for windows at lower frequencies and
    /// for cycles before the newest (cycleAt).
    PhasorEstimator(PhasorFilter filter, double frequencyHz, std::size_t channels,
                    double samplesPerCycle,
                    std::uint64_t mostSamples = std::numeric_limits<std::uint64_t>::max(),
                    double keepSeconds = 0.0);

    /// Seconds of samples before the newest that any window reaches back to,
    /// whatever the filter: the history kept. Pushing the samples from that
    /// long before a sample (and SampleHistory::kNodesBefore more) gives the
    /// window the whole record's stream gives there.
    static double historySeconds(double frequencyHz);
    /// The history this estimator keeps: historySeconds or the more asked for.
    double keptSeconds() const { return keepSeconds_; }

    void push(double seconds, const double* values);
    /// Appends `count` samples at once; `values[c]` points at channel c's
    /// `count` values. The same as pushing them one by one.
    void append(const double* seconds, const double* const* values, std::size_t count);

    /// Whether the history covers a whole window ending at the newest sample.
    bool ready() const;

    /// The phasor of `channel` for the window ending at the newest sample.
    /// Not finite where the window touches missing data. Requires ready().
    std::complex<double> estimate(std::size_t channel);

    /// Seconds the window spans, first grid point to last.
    double windowSeconds() const;

    /// Whether the window ending at the newest sample meets the accuracy
    /// bound, from its sample times alone. Requires ready().
    WindowCheck check() const;

    // The same window at another frequency: its cycle is 1 / frequencyHz,
    // always on an interpolated grid. At the estimator's own frequency these
    // are the calls above.
    bool ready(double frequencyHz) const;
    WindowCheck check(double frequencyHz) const;
    std::complex<double> estimate(std::size_t channel, double frequencyHz);

    // Full-cycle windows, whatever the filter, of one cycle at `frequencyHz`
    // ending `lag` samples before the newest (lag 0: the newest), for
    // measuring the frequency. Exact where the cycle is the estimator's own
    // on an even run; interpolated otherwise.

    /// Samples held, the newest included.
    std::size_t held() const { return history_.size(); }
    /// Samples ever pushed.
    std::uint64_t pushed() const { return history_.pushed(); }
    /// Seconds from the sample `lag` before the newest to the newest.
    double secondsBefore(std::size_t lag) const;
    /// The lag of the sample nearest `seconds` before the one at `fromLag`
    /// (of two as near, the later); requires that much history.
    std::size_t lagNearest(std::size_t fromLag, double seconds) const;
    /// Whether the cycle ending `lag` before the newest lies within the kept
    /// history and after the first sample held, so that a streamed and a
    /// held record give it alike.
    bool holdsCycle(std::size_t lag, double frequencyHz) const;
    /// Whether that cycle's phasor meets the accuracy bound: on an even run
    /// at the estimator's own frequency, or with samples close enough to
    /// interpolate. Requires holdsCycle().
    bool resolvesCycle(std::size_t lag, double frequencyHz) const;
    /// The full-cycle phasor (RMS, complex) of that cycle; not finite where it
    /// touches missing data. Requires holdsCycle().
    std::complex<double> cycleAt(std::size_t channel, std::size_t lag, double frequencyHz);

    /// The vector error, as a share of the sine's RMS value, of a window of
    /// `filter` on a sine `share` off its frequency (0.01: 1 % faster), at
    /// the worst phase: how far off its frequency a record may run before
    /// its windows miss the accuracy bound.
    static double offFrequencyError(PhasorFilter filter, double share);

private:
    struct Grid {
        int perCycle = 0;  ///< M points per cycle
        int points = 0;    ///< L points in the window
        std::vector<double> cosines;
        std::vector<double> sines;
    };
    void noteSpacing(double previous, double seconds);
    const Grid& gridFor(int perCycle) const;
    int gridPoints(int perCycle) const;
    bool filterFits(long long perCycle) const;
    std::complex<double> slidingEstimate(std::size_t channel, const Grid& grid);

    struct Plan {
        const Grid* grid = nullptr;
        bool interpolated = false;
        double period = 0.0;
    };
    Plan plan() const;
    Plan planAt(double frequencyHz) const;
    bool readyFor(const Plan& p) const;
    WindowCheck checkFor(const Plan& p) const;
    std::complex<double> estimateFor(std::size_t channel, const Plan& p);
    /// The grid of an interpolated window of `period`.
    const Grid* interpolatedGrid(double period) const;
    /// The interpolation of `points` grid points `period` / grid.perCycle
    /// apart ending at the sample `lag` before the newest, into nodes_ and
    /// weights_ (kept while the same window is asked for again).
    void prepareInterpolation(const Grid& grid, int points, double period, std::size_t lag);
    /// The channel's values at the grid points prepared, into resampled_.
    const double* resample(std::size_t channel);

    PhasorFilter filter_;
    double frequencyHz_;
    double period_;
    double samplesPerCycle_;
    double keepSeconds_;
    SampleHistory history_;
    mutable std::map<int, Grid> grids_;
    std::vector<double> resampled_;
    // Per grid point: the first of its four interpolation nodes and their weights.
    std::vector<std::size_t> nodes_;
    std::vector<double> weights_;
    /// What nodes_ and weights_ were filled for: history.pushed() then, and
    /// the window's period, end and points.
    std::size_t preparedFor_ = 0;
    double preparedPeriod_ = 0.0;
    std::size_t preparedLag_ = 0;
    double runSpacing_ = 0.0;
    /// The grid the samples fall on at runSpacing_, if they do (cached per run).
    const Grid* runGrid_ = nullptr;
    std::size_t uniformRun_ = 0;
    /// Running sums for windows on an even run: a cosine window needs two.
    SlidingDft sliding_;
};

}  // namespace trivane::recording
