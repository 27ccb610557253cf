// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/even_grid.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace trivane::analysis {
namespace {

constexpr int kTableSteps = 512;
// The Kaiser window's shape: side lobes near −90 dB for 2·kReach taps.
constexpr double kKaiserBeta = 9.0;

double besselI0(double x) {
    double sum = 1.0;
    double term = 1.0;
    const double quarter = x * x / 4.0;
    for (int k = 1; k < 64 && term > 1e-17 * sum; ++k) {
        term *= quarter / (static_cast<double>(k) * k);
        sum += term;
    }
    return sum;
}

double windowedSinc(double x) {
    const double reach = GridSampler::kReach;
    if (std::abs(x) >= reach) {
        return 0.0;
    }
    const double sinc = x == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
    const double r = x / reach;
    return sinc * besselI0(kKaiserBeta * std::sqrt(1.0 - r * r)) / besselI0(kKaiserBeta);
}

}  // namespace

SampleBuffer::SampleBuffer(std::size_t channels) : values_(channels) {}

void SampleBuffer::append(const double* seconds, const double* const* values, std::size_t count) {
    times_.insert(times_.end(), seconds, seconds + count);
    for (std::size_t c = 0; c < values_.size(); ++c) {
        values_[c].insert(values_[c].end(), values[c], values[c] + count);
    }
}

void SampleBuffer::dropBefore(std::uint64_t index) {
    if (index <= first_) {
        return;
    }
    const auto dropped = static_cast<std::size_t>(std::min(index, end()) - first_);
    begin_ += dropped;
    first_ += dropped;
    // Moved down only once the dropped part outweighs the kept, so that each
    // sample is moved about once.
    if (begin_ > times_.size() - begin_) {
        const auto from = static_cast<std::ptrdiff_t>(begin_);
        times_.erase(times_.begin(), times_.begin() + from);
        for (auto& channel : values_) {
            channel.erase(channel.begin(), channel.begin() + from);
        }
        begin_ = 0;
    }
}

std::uint64_t SampleBuffer::atOrAfter(double seconds) const {
    const auto from = times_.begin() + static_cast<std::ptrdiff_t>(begin_);
    const auto at = std::lower_bound(from, times_.end(), seconds);
    return first_ + static_cast<std::uint64_t>(at - from);
}

GridSampler::GridSampler(double tolerance) : tolerance_(tolerance) {
    table_.resize(static_cast<std::size_t>(kReach * kTableSteps) + 2);
    for (std::size_t i = 0; i < table_.size(); ++i) {
        table_[i] = windowedSinc(static_cast<double>(i) / kTableSteps);
    }
}

double GridSampler::kernel(double x) const {
    const double at = std::abs(x) * kTableSteps;
    const auto i = static_cast<std::size_t>(at);
    if (i + 1 >= table_.size()) {
        return 0.0;
    }
    const double share = at - static_cast<double>(i);
    return table_[i] + share * (table_[i + 1] - table_[i]);
}

// The kernel at `offset`, 1 + offset, ..., kReach − 1 + offset into
// w[0], w[direction], w[2 direction], ...
void GridSampler::weighTaps(double offset, double* w, int direction) const {
    const double at = offset * kTableSteps;
    const auto step = static_cast<std::size_t>(at);
    const double share = at - static_cast<double>(step);
    for (std::size_t d = 0; d < static_cast<std::size_t>(kReach); ++d) {
        const std::size_t i = d * kTableSteps + step;
        w[static_cast<std::ptrdiff_t>(d) * direction] =
            table_[i] + share * (table_[i + 1] - table_[i]);
    }
}

GridSampler::Placement GridSampler::place(const SampleBuffer& buffer, const GridWindow& window) {
    Placement placement;
    if (buffer.end() == buffer.first() || window.points < 1 ||
        buffer.time(buffer.end() - 1) < window.end() - tolerance_) {
        return placement;
    }
    const auto points = static_cast<std::uint64_t>(window.points);
    const std::uint64_t at = buffer.atOrAfter(window.start - tolerance_);
    if (at + points <= buffer.end()) {
        const double* t = buffer.times(at);
        bool onSamples = true;
        for (std::uint64_t i = 0; i < points && onSamples; ++i) {
            onSamples = std::abs(t[i] - (window.start + static_cast<double>(i) * window.step)) <=
                        tolerance_;
        }
        if (onSamples) {
            placement.fit = GridFit::Direct;
            placement.points = window.points;
            placement.first = at;
            placement.spacing = window.step;
            placement.bandHz = 0.5 / window.step;
            return placement;
        }
    }
    // The interpolation reads kReach samples before the first grid point and
    // after the last.
    const std::uint64_t last = buffer.atOrAfter(window.end() + tolerance_);
    if (last + kReach > buffer.end() || last == 0) {
        return placement;
    }
    if (at < buffer.first() + kReach) {
        placement.fit = GridFit::Unreachable;
        return placement;
    }
    const std::uint64_t lo = at - kReach;
    const std::uint64_t hi = last - 1 + kReach;
    const double* t = buffer.times(lo);
    const auto span = static_cast<double>(hi - lo);
    const double spacing = (t[hi - lo] - t[0]) / span;
    if (!(spacing > 0.0)) {
        placement.fit = GridFit::Uneven;
        return placement;
    }
    for (std::uint64_t i = 0; i <= hi - lo; ++i) {
        if (std::abs(t[i] - (t[0] + static_cast<double>(i) * spacing)) > tolerance_) {
            placement.fit = GridFit::Uneven;
            return placement;
        }
    }
    points_ = static_cast<std::size_t>(window.points);
    nodes_.resize(points_);
    weights_.resize(points_ * 2 * kReach);
    const auto lastNode = static_cast<double>(hi - lo) - 2.0 * kReach + 1.0;
    for (std::size_t g = 0; g < points_; ++g) {
        const double u = (window.start + static_cast<double>(g) * window.step - t[0]) / spacing;
        const double floor = std::floor(u);
        const double base = floor - kReach + 1.0;
        double* w = weights_.data() + g * 2 * kReach;
        if (base < 0.0 || base > lastNode) {
            // Rounding at the reach's very edge: the taps the samples give.
            const double clamped = std::clamp(base, 0.0, lastNode);
            nodes_[g] = static_cast<std::uint32_t>(clamped);
            for (int i = 0; i < 2 * kReach; ++i) {
                w[i] = kernel(u - (clamped + i));
            }
            continue;
        }
        nodes_[g] = static_cast<std::uint32_t>(base);
        // The taps lie whole samples apart, so those before the point share
        // one place between the table's steps, and those after it another.
        const double fraction = u - floor;
        weighTaps(fraction, w + kReach - 1, -1);
        weighTaps(1.0 - fraction, w + kReach, 1);
    }
    placement.fit = GridFit::Resampled;
    placement.points = window.points;
    placement.first = lo;
    placement.spacing = spacing;
    placement.bandHz = std::min(kPassBand * 0.5 / spacing, 0.5 / window.step);
    return placement;
}

void GridSampler::fill(const SampleBuffer& buffer, const Placement& placement, std::size_t channel,
                       double* out) const {
    const double* x = buffer.values(channel, placement.first);
    if (placement.fit == GridFit::Direct) {
        std::copy_n(x, placement.points, out);
        return;
    }
    for (std::size_t g = 0; g < points_; ++g) {
        const double* v = x + nodes_[g];
        const double* w = weights_.data() + g * 2 * kReach;
        double sum[4] = {0.0, 0.0, 0.0, 0.0};
        for (int i = 0; i < 2 * kReach; i += 4) {
            for (int j = 0; j < 4; ++j) {
                sum[j] += v[i + j] * w[i + j];
            }
        }
        out[g] = (sum[0] + sum[1]) + (sum[2] + sum[3]);
    }
}

}  // namespace trivane::analysis
