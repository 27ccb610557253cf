// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/sliding_dft.h"

#include <cmath>

namespace trivane::recording {

// Keeps one running sum for each channel and term in a flat array, indexed channel * terms + term.
// windowSum turns lag and length into absolute sample indices, has slide advance the stored sum,
// falls back on direct where slide refuses, and then rotates the result to the window's first
// sample. A fresh state has perCycle 0, so the first call for a term goes to direct.
SlidingDft::SlidingDft(std::size_t channels, std::size_t terms)
    : terms_(terms), states_(channels * terms) {}

void SlidingDft::direct(State& state, int length, int perCycle, const double* cosines,
                        const double* sines, const double* window, std::uint64_t start) {
    const auto m = static_cast<std::uint64_t>(perCycle);
    double re = 0.0;
    double im = 0.0;
    std::size_t nonZero = 0;
    // The table index starts at the absolute sample's phase and then wraps by comparison: with m =
    // 64 and start = 130 it runs 2, 3, ... 63, 0.
    std::uint64_t phase = start % m;
    for (int i = 0; i < length; ++i) {
        const double x = window[i];
        re += x * cosines[phase];
        im -= x * sines[phase];
        nonZero += x != 0.0 ? 1 : 0;
        phase = phase + 1 == m ? 0 : phase + 1;
    }
    state.sum = {re, im};
    state.nonZero = nonZero;
    state.slides = 0;
    state.perCycle = perCycle;
    state.length = length;
}

// Moves the window's end up to `end`; false where a direct sum is needed.
bool SlidingDft::slide(State& state, int length, int perCycle, const double* cosines,
                       const double* sines, const double* values, std::uint64_t first,
                       std::uint64_t end) {
    const auto n = static_cast<std::uint64_t>(length);
    // The test of end against state.end comes before their unsigned difference, which would wrap
    // otherwise. The first sample to leave must still be in values: with n = 4 and state.end = 10
    // that is sample 7, so first may be at most 7.
    if (state.perCycle != perCycle || state.length != length || end < state.end ||
        end - state.end > n || state.slides + (end - state.end) > kReanchorSteps ||
        state.end + 1 < first + n || !std::isfinite(state.sum.real()) ||
        !std::isfinite(state.sum.imag())) {
        return false;
    }
    const auto m = static_cast<std::uint64_t>(perCycle);
    double re = state.sum.real();
    double im = state.sum.imag();
    std::size_t nonZero = state.nonZero;
    for (std::uint64_t k = state.end + 1; k <= end; ++k) {
        const double in = values[k - first];
        const double out = values[k - n - first];
        // Only locals have changed so far, so giving up here leaves the state as it was for direct
        // to overwrite.
        if (!std::isfinite(in) || !std::isfinite(out)) {
            return false;
        }
        const std::uint64_t pin = k % m;
        const std::uint64_t pout = (k - n) % m;
        re += in * cosines[pin] - out * cosines[pout];
        im -= in * sines[pin] - out * sines[pout];
        nonZero = nonZero + (in != 0.0 ? 1 : 0) - (out != 0.0 ? 1 : 0);
    }
    state.slides += end - state.end;
    // With only zeros left in the window, whatever rounding left in re and im is dropped, so it
    // cannot leak into later slides.
    state.sum = nonZero == 0 ? std::complex<double>{} : std::complex<double>{re, im};
    state.nonZero = nonZero;
    return true;
}

std::complex<double> SlidingDft::windowSum(std::size_t channel, std::size_t term, Window window,
                                           int perCycle, const double* cosines, const double* sines,
                                           const double* values, std::uint64_t first,
                                           std::uint64_t newest) {
    State& state = states_[channel * terms_ + term];
    const std::uint64_t end = newest - static_cast<std::uint64_t>(window.lag);
    const std::uint64_t start = end + 1 - static_cast<std::uint64_t>(window.length);
    if (!slide(state, window.length, perCycle, cosines, sines, values, first, end)) {
        direct(state, window.length, perCycle, cosines, sines, values + (start - first), start);
    }
    // Neither slide nor direct stores the new end; the next slide counts its steps from it.
    state.end = end;
    if (state.nonZero == 0) {
        // Exactly +0, as a direct sum of zeros gives.
        return {};
    }
    // Back to the window's own phase: e^(+j2πs/M) for its first sample s.
    const auto phase = static_cast<std::size_t>(start % static_cast<std::uint64_t>(perCycle));
    return state.sum * std::complex<double>(cosines[phase], sines[phase]);
}

}  // namespace trivane::recording
