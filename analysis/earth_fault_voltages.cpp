// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/earth_fault_voltages.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace trivane::analysis {
namespace {

constexpr double kFaultedPhase = 0.8;       // of the reference, at most
constexpr double kSoundPhase = 1.05;        // of the reference, at least, both
constexpr double kRisenPhase = 1.1;         // of the reference, at least, one of them
constexpr double kReach = 1.5;              // cycles searched back for the first sample
constexpr double kBalancedSpread = 0.1;     // of the mean: a balanced window's phases
constexpr double kBalancedResidual = 0.05;  // of the mean: a balanced window's V0

}  // namespace

EarthFaultVoltages::EarthFaultVoltages(std::array<std::size_t, 3> slots, double frequencyHz,
                                       double floor)
    : slots_(slots), period_(1.0 / frequencyHz), floor_(floor) {}

double EarthFaultVoltages::residualAt(const recording::SampleRing& ring,
                                      std::uint64_t index) const {
    return std::abs(ring.value(slots_[0], index) + ring.value(slots_[1], index) +
                    ring.value(slots_[2], index));
}

void EarthFaultVoltages::add(const recording::SampleRing& ring, const WindowSnapshot& window) {
    std::array<double, 3> magnitude{};
    std::complex<double> sum;
    for (std::size_t p = 0; p < 3; ++p) {
        const std::complex<double> v = window.phasors[slots_[p]];
        if (!std::isfinite(v.real()) || !std::isfinite(v.imag())) {
            return;
        }
        magnitude[p] = std::abs(v);
        sum += v;
    }
    const double residual = std::abs(sum) / 3.0;
    if (!reference_ || !open_) {
        const std::size_t low = static_cast<std::size_t>(
            std::min_element(magnitude.begin(), magnitude.end()) - magnitude.begin());
        bool shifted = reference_ && *reference_ > floor_ &&
                       residual >= kResidualVoltageShare * *reference_ &&
                       magnitude[low] <= kFaultedPhase * *reference_;
        bool risen = false;
        for (std::size_t p = 0; p < 3 && shifted; ++p) {
            shifted = p == low || magnitude[p] >= kSoundPhase * *reference_;
            risen = risen || (p != low && magnitude[p] >= kRisenPhase * *reference_);
        }
        shifted = shifted && risen;
        if (!shifted) {
            // Only a balanced window is the reference: not one within
            // another event, nor one that straddles a change.
            const double mean = (magnitude[0] + magnitude[1] + magnitude[2]) / 3.0;
            const double spread = *std::max_element(magnitude.begin(), magnitude.end()) -
                                  *std::min_element(magnitude.begin(), magnitude.end());
            if (!shiftedBefore_ && mean > floor_ && spread <= kBalancedSpread * mean &&
                residual <= kBalancedResidual * mean) {
                reference_ = mean;
            }
            shiftedBefore_ = false;
            return;
        }
        // A shift lasts: two windows running, a cycle's worth, show it.
        if (!shiftedBefore_ || shiftedPhase_ != low) {
            shiftedBefore_ = true;
            shiftedPhase_ = low;
            return;
        }
        shiftedBefore_ = false;
        // From the first sample, within the cycle and a half before, where
        // the residual voltage passes a tenth of the reference's peak.
        const double level = 3.0 * kResidualVoltageRelease * std::numbers::sqrt2 * *reference_;
        const auto end = ring.atOrBefore(window.seconds);
        const auto from = ring.atOrBefore(window.seconds - (kReach + 0.5) * period_);
        std::uint64_t first = end.value_or(ring.newest());
        for (std::uint64_t n = from ? *from : ring.oldest(); end && n <= *end; ++n) {
            if (residualAt(ring, n) > level) {
                first = n;
                break;
            }
        }
        open_ = true;
        current_ = {low,   ring.time(first), std::nullopt, residual / *reference_, *reference_,
                    window};
        return;
    }
    if (residual / *reference_ > current_.residualShare) {
        current_.residualShare = residual / *reference_;
        current_.window = window;
    }
    if (residual >= kResidualVoltageRelease * *reference_) {
        return;
    }
    // Back: to the last sample, within the cycle and a half before, where
    // the residual voltage still passed the level.
    const double level = 3.0 * kResidualVoltageRelease * std::numbers::sqrt2 * *reference_;
    const auto end = ring.atOrBefore(window.seconds);
    const auto from = ring.atOrBefore(window.seconds - kReach * period_);
    double last = window.seconds - period_;
    for (std::uint64_t n = end.value_or(ring.newest()); from && n > *from; --n) {
        if (residualAt(ring, n) > level) {
            last = n < ring.newest() ? ring.time(n + 1) : ring.time(n);
            break;
        }
    }
    current_.endSeconds = std::max(last, current_.startSeconds);
    faults_.push_back(current_);
    open_ = false;
}

std::vector<VoltageEarthFault> EarthFaultVoltages::finish() {
    if (open_) {
        faults_.push_back(current_);
        open_ = false;
    }
    return faults_;
}

}  // namespace trivane::analysis
