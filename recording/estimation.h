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
    PhasorEstimator(PhasorFilter filter, double frequencyHz, std::size_t channels,
                    double samplesPerCycle,
                    std::uint64_t mostSamples = std::numeric_limits<std::uint64_t>::max());

    /// Seconds of samples before the newest that any window reaches back to,
    /// whatever the filter: the history kept. Pushing the samples from that
    /// long before a sample (and SampleHistory::kNodesBefore more) gives the
    /// window the whole record's stream gives there.
    static double historySeconds(double frequencyHz);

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
    std::complex<double> combine(const Grid& grid, const double* points) const;
    std::complex<double> slidingEstimate(std::size_t channel, const Grid& grid);
    bool uniformWindow(int& perCycle) const;
    void prepareInterpolation(const Grid& grid);

    struct Plan {
        const Grid* grid = nullptr;
        bool interpolated = false;
    };
    Plan plan() const;

    PhasorFilter filter_;
    double period_;
    double samplesPerCycle_;
    SampleHistory history_;
    mutable std::map<int, Grid> grids_;
    std::vector<double> resampled_;
    // Per grid point: the first of its four interpolation nodes and their weights.
    std::vector<std::size_t> nodes_;
    std::vector<double> weights_;
    std::size_t preparedFor_ = 0;  ///< history.pushed() when nodes_ was filled
    double runSpacing_ = 0.0;
    /// The grid the samples fall on at runSpacing_, if they do (cached per run).
    const Grid* runGrid_ = nullptr;
    std::size_t uniformRun_ = 0;
    /// Running sums for windows on an even run: a cosine window needs two.
    SlidingDft sliding_;
};

}  // namespace trivane::recording
