// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/grid_windows.h"

#include <algorithm>
#include <cmath>

namespace trivane::analysis {
namespace {

// A window within a millionth of a whole number of samples is taken on the
// samples themselves: it is then that much longer or shorter than its cycles,
// which leaks under 1e-5 of the fundamental into the other bins, less than
// the interpolation's own error (GridSampler::kResampledAccuracy), and a
// frequency measured a hair off the nominal one keeps the samples as they are.
constexpr double kWholeShare = 1e-6;
// Samples kept behind a window beyond the interpolation's reach.
constexpr std::uint64_t kSpare = 8;

bool smooth(int n) {
    for (const int p : {2, 3, 5}) {
        while (n % p == 0) {
            n /= p;
        }
    }
    return n == 1;
}

// The points of a window of `samples` samples (not a whole number, as a
// rule): its samples themselves where they are within kWholeShare of a whole
// number; else the next number of only twos, threes and fives at or above
// them, which the transform takes fastest: the points are interpolated
// anyway, and a grid finer than the samples loses nothing.
struct Points {
    int count = 0;
    bool onSamples = false;
};

Points pointsFor(double samples) {
    const double whole = std::round(samples);
    if (std::abs(samples - whole) <= kWholeShare * samples) {
        return {static_cast<int>(std::max(whole, 4.0)), true};
    }
    int points = static_cast<int>(std::max(std::ceil(samples), 4.0));
    while (!smooth(points)) {
        ++points;
    }
    return {points, false};
}

}  // namespace

double evenSpacingTolerance(const comtrade::RecordConfig& config) {
    double fastest = 0.0;
    for (const comtrade::RateSection& section : config.rates) {
        fastest = std::max(fastest, section.rateHz);
    }
    if (fastest > 0.0) {
        return 1e-6 / fastest;
    }
    return 0.5 * config.timestampSeconds() * (1.0 + 1e-6);
}

GridStream::GridStream(std::size_t channels, double tolerance)
    : buffer_(channels), sampler_(tolerance), tolerance_(tolerance), resampled_(channels) {
    values_.channels.resize(channels);
}

double GridStream::spacingAt(std::uint64_t index) const {
    if (buffer_.end() - buffer_.first() < 2) {
        return 0.0;
    }
    const std::uint64_t at = std::clamp(index, buffer_.first() + 1, buffer_.end() - 1);
    return buffer_.time(at) - buffer_.time(at - 1);
}

const GridValues& GridStream::valuesOf(const GridWindow& window,
                                       const GridSampler::Placement& placement) {
    values_.startSeconds = window.start;
    values_.endSeconds = window.end();
    values_.fit = placement.fit == GridFit::Unreachable ? GridFit::Uneven : placement.fit;
    values_.points = window.points;
    values_.bandHz = placement.bandHz;
    values_.spanSeconds = window.step * window.points;
    for (std::size_t c = 0; c < resampled_.size(); ++c) {
        if (values_.fit == GridFit::Direct) {
            values_.channels[c] = GridSampler::direct(buffer_, placement, c);
        } else if (values_.fit == GridFit::Resampled) {
            resampled_[c].resize(static_cast<std::size_t>(window.points));
            sampler_.fill(buffer_, placement, c, resampled_[c].data());
            values_.channels[c] = resampled_[c].data();
        } else {
            values_.channels[c] = nullptr;
        }
    }
    return values_;
}

CycleWindows::CycleWindows(std::size_t channels, double frequencyHz, recording::WindowStep step,
                           double tolerance)
    : GridStream(channels, tolerance),
      period_(1.0 / frequencyHz),
      step_(step),
      stepSeconds_(step.kind == recording::WindowStep::Kind::HalfCycle ? period_ / 2 : period_) {}

void CycleWindows::append(const double* seconds, const double* const* values, std::size_t count,
                          const GridSink& sink) {
    buffer_.append(seconds, values, count);
    consider(sink, false);
}

void CycleWindows::finish(const GridSink& sink) {
    consider(sink, true);
}

GridWindow CycleWindows::endingAt(std::uint64_t index) const {
    const double spacing = spacingAt(index);
    const Points points = pointsFor(spacing > 0.0 ? period_ / spacing : 4.0);
    const double step = points.onSamples ? spacing : period_ / points.count;
    return {buffer_.time(index) - (points.count - 1) * step, step, points.count};
}

// A sample is looked at only once the interpolation's reach after it is
// held (or the record has ended), so that whether it ends a window is known
// when it is reached.
void CycleWindows::consider(const GridSink& sink, bool ending) {
    const std::uint64_t reach = GridSampler::kReach;
    const std::uint64_t limit =
        ending ? buffer_.end() : (buffer_.end() > reach ? buffer_.end() - reach : 0);
    const bool timed = step_.kind != recording::WindowStep::Kind::Samples;
    const double slack = 1e-7 * stepSeconds_;
    while (next_ < std::max(limit, buffer_.first())) {
        next_ = std::max(next_, buffer_.first());
        if (started_) {
            if (timed) {
                const std::uint64_t due = buffer_.atOrAfter(due_ - slack);
                if (due >= limit) {
                    next_ = limit;
                    break;
                }
                next_ = std::max(next_, due);
            } else {
                next_ = std::max(next_, lastWindow_ + step_.samples);
                if (next_ >= limit) {
                    break;
                }
            }
        }
        const std::uint64_t s = next_++;
        if (s == 0) {
            continue;
        }
        const GridWindow window = endingAt(s);
        if (!started_ && window.start < buffer_.time(buffer_.first()) - tolerance_) {
            continue;
        }
        const GridSampler::Placement placement = sampler_.place(buffer_, window);
        const bool placed =
            placement.fit != GridFit::NotHeld && placement.fit != GridFit::Unreachable;
        if (!started_ && !placed) {
            continue;
        }
        // A window due where the record ends too soon after it still takes
        // its turn, so that the ones after it keep their times.
        const double now = buffer_.time(s);
        if (timed) {
            due_ = started_ ? due_ + stepSeconds_ : now + stepSeconds_;
            while (due_ < now + slack) {
                due_ += stepSeconds_;
            }
        }
        started_ = true;
        lastWindow_ = s;
        if (placement.fit == GridFit::NotHeld) {
            ++dropped_;
            continue;
        }
        sink(valuesOf(window, placement));
        const std::uint64_t keep = static_cast<std::uint64_t>(window.points) + 2 * reach + kSpare;
        buffer_.dropBefore(s > keep ? s - keep : 0);
    }
}

ContiguousWindows::ContiguousWindows(std::size_t channels, double frequencyHz, int cycles,
                                     double tolerance)
    : GridStream(channels, tolerance), length_(cycles / frequencyHz) {}

void ContiguousWindows::append(const double* seconds, const double* const* values,
                               std::size_t count, const GridSink& sink) {
    buffer_.append(seconds, values, count);
    consider(sink, false);
}

void ContiguousWindows::finish(const GridSink& sink) {
    consider(sink, true);
}

void ContiguousWindows::consider(const GridSink& sink, bool ending) {
    while (buffer_.end() > buffer_.first() + 1) {
        if (!base_) {
            base_ = buffer_.time(buffer_.first());
        }
        const double due = *base_ + static_cast<double>(index_) * length_;
        const std::uint64_t at = buffer_.atOrAfter(due - tolerance_);
        const double spacing = spacingAt(at + 1);
        if (at + 1 >= buffer_.end() || !(spacing > 0.0)) {
            return;
        }
        const Points points = pointsFor(length_ / spacing);
        // On the samples, a window starts at the one nearest its due time.
        const std::uint64_t nearest = points.onSamples && at > buffer_.first() &&
                                              due - buffer_.time(at - 1) < buffer_.time(at) - due
                                          ? at - 1
                                          : at;
        const double start = points.onSamples ? buffer_.time(nearest) : due;
        const GridWindow window{start, points.onSamples ? spacing : length_ / points.count,
                                points.count};
        const GridSampler::Placement placement = sampler_.place(buffer_, window);
        if (placement.fit == GridFit::NotHeld) {
            dropped_ += ending && buffer_.time(buffer_.end() - 1) >= window.end() ? 1 : 0;
            return;
        }
        if (placement.fit == GridFit::Unreachable && index_ == 0 && buffer_.first() == 0) {
            // The first window moves up to where the interpolation reaches
            // back to the record's first sample.
            base_ = buffer_.time(GridSampler::kReach);
            continue;
        }
        ++index_;
        sink(valuesOf(window, placement));
        const std::uint64_t keep = 2 * std::uint64_t{GridSampler::kReach} + kSpare;
        const std::uint64_t next = buffer_.atOrAfter(due + length_ - tolerance_);
        buffer_.dropBefore(next > keep ? next - keep : 0);
    }
}

}  // namespace trivane::analysis
