// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The last few cycles of some channels, addressed by each sample's number in
// the record, for work that looks back (a cycle earlier) or forward from a
// point already passed (a cycle later) without holding the whole record.

namespace trivane::recording {

class SampleRing {
public:
    /// Keeps at least `keepSeconds` behind the newest sample; grows when the
    /// samples come closer together than the room allows.
    SampleRing(std::size_t channels, double keepSeconds);

    void push(double seconds, const double* values);

    bool empty() const { return count_ == 0; }
    /// Numbers (from 0) of the oldest and newest samples held.
    std::uint64_t oldest() const { return count_ - held_; }
    std::uint64_t newest() const { return count_ - 1; }
    double time(std::uint64_t index) const { return times_[index & mask_]; }
    double value(std::size_t channel, std::uint64_t index) const {
        return values_[(index & mask_) * channels_ + channel];
    }

    /// The held sample at or before `seconds`, if any is held that early.
    std::optional<std::uint64_t> atOrBefore(double seconds) const;

    /// `channel` at `seconds`, linear between the samples around it; empty
    /// outside the held span.
    std::optional<double> valueAt(std::size_t channel, double seconds) const;

    /// The root mean square of `channel` over (from, to]: the plain mean of
    /// the squares where evenly spaced samples fill the span exactly, else x²
    /// integrated by the trapezoid rule, the ends placed between samples.
    /// Empty where the span is not held, NaN where it touches a missing value.
    std::optional<double> rms(std::size_t channel, double from, double to) const;

private:
    void grow();

    std::size_t channels_;
    double keepSeconds_;
    std::size_t capacity_ = 64;
    std::size_t mask_ = 63;
    std::vector<double> times_;
    std::vector<double> values_;
    std::uint64_t count_ = 0;  ///< samples ever pushed
    std::uint64_t held_ = 0;
};

}  // namespace trivane::recording
