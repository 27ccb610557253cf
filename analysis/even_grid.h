// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Channels' samples on a window's own even grid: a spectrum needs a whole
// number of cycles of the frequency on evenly spaced points, and a record's
// samples give that only where its rate is a whole multiple of the
// frequency. Where the grid falls on the samples they are taken as they are;
// elsewhere each grid point is interpolated from the samples around it with
// a windowed sinc, which keeps a sampled waveform's harmonics far higher up
// than a polynomial can (cubic interpolation is off by 6 % at 4.5 samples
// per cycle of a harmonic; the sinc holds to kResampledAccuracy up to
// kPassBand of the samples' Nyquist frequency).

namespace trivane::analysis {

/// The newest samples of some channels, addressed by their number in the
/// stream (from 0), kept until the owner drops them.
class SampleBuffer {
public:
    explicit SampleBuffer(std::size_t channels);

    /// `count` samples; `values[c]` points at channel c's `count` values.
    void append(const double* seconds, const double* const* values, std::size_t count);
    /// Forgets the samples before number `index`.
    void dropBefore(std::uint64_t index);

    std::size_t channels() const { return values_.size(); }
    std::uint64_t first() const { return first_; }
    /// One past the newest sample's number.
    std::uint64_t end() const { return first_ + (times_.size() - begin_); }
    double time(std::uint64_t index) const { return times_[slot(index)]; }
    const double* times(std::uint64_t from) const { return times_.data() + slot(from); }
    const double* values(std::size_t channel, std::uint64_t from) const {
        return values_[channel].data() + slot(from);
    }
    /// The first held sample at or after `seconds`; end() where none is.
    std::uint64_t atOrAfter(double seconds) const;

private:
    std::size_t slot(std::uint64_t index) const {
        return begin_ + static_cast<std::size_t>(index - first_);
    }

    std::vector<double> times_;
    std::vector<std::vector<double>> values_;
    std::size_t begin_ = 0;    ///< slot of the oldest sample held
    std::uint64_t first_ = 0;  ///< its number
};

/// How a window's grid lies on the samples.
enum class GridFit {
    Direct,       ///< every grid point is a sample
    Resampled,    ///< interpolated from evenly spaced samples
    NotHeld,      ///< the samples after the window are not held yet
    Unreachable,  ///< the samples the interpolation needs before it are not held
    Uneven,       ///< the samples around the window are not evenly spaced
};

/// A window of `points` grid points, `step` seconds apart from `start`.
struct GridWindow {
    double start = 0.0;
    double step = 0.0;
    int points = 0;
    double end() const { return start + step * (points - 1); }
};

/// Samples `tolerance` seconds or less off an even spacing count as evenly
/// spaced: the rounding of times computed from a rate, or of timestamps.
class GridSampler {
public:
    /// Samples the interpolation reaches on each side of a grid point.
    static constexpr int kReach = 16;
    /// The share of the samples' Nyquist frequency up to which a resampled
    /// waveform holds to kResampledAccuracy of its amplitude.
    static constexpr double kPassBand = 0.8;
    static constexpr double kResampledAccuracy = 1e-4;

    explicit GridSampler(double tolerance);

    struct Placement {
        GridFit fit = GridFit::NotHeld;
        int points = 0;
        /// The first grid point's sample (Direct), or the first sample the
        /// interpolation reads (Resampled).
        std::uint64_t first = 0;
        /// The spacing of the samples used, seconds.
        double spacing = 0.0;
        /// The highest frequency the grid's values hold to, in cycles per
        /// second: the samples' Nyquist frequency where they are taken as
        /// they are, kPassBand of it where they are interpolated.
        double bandHz = 0.0;
    };

    /// Where `window` lies on `buffer`'s samples; for Resampled, prepares
    /// the interpolation that fill() applies to each channel.
    Placement place(const SampleBuffer& buffer, const GridWindow& window);

    /// `channel`'s values at the grid points of the window last placed, into
    /// `out` (room for its points). Requires a Direct or Resampled placement.
    void fill(const SampleBuffer& buffer, const Placement& placement, std::size_t channel,
              double* out) const;

    /// The grid values of a Direct placement in the buffer, with no copy.
    static const double* direct(const SampleBuffer& buffer, const Placement& placement,
                                std::size_t channel) {
        return buffer.values(channel, placement.first);
    }

private:
    double kernel(double x) const;
    void weighTaps(double offset, double* w, int direction) const;

    double tolerance_;
    std::vector<double> table_;  ///< the kernel at kTableSteps points per sample
    std::size_t points_ = 0;     ///< of the window last placed
    /// Per grid point: the first sample it reads, relative to Placement::first.
    std::vector<std::uint32_t> nodes_;
    std::vector<double> weights_;  ///< 2·kReach per grid point
};

}  // namespace trivane::analysis
