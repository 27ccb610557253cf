// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

// Running DFT sums over windows of evenly spaced samples, so that a window
// ending one sample later costs two updates instead of a pass over the window.
//
// A sum is kept in the phase of the absolute sample index k, Σ x[k]·e^(−j2πk/M),
// which sliding by one only adds to and takes from; turning it by the phase of
// the window's first sample gives the sum in the window's own phase. Rounding
// would build up over a long record, so every sum is recomputed directly at
// least every kReanchorSteps slides, and also where sliding cannot be trusted:
// a missing or infinite sample entering or leaving, or a gap since the last
// window longer than the window. A window of nothing but zeros gives exactly
// zero, as a direct sum would, not a rounding residue whose angle means nothing.

namespace trivane::recording {

class SlidingDft {
public:
    static constexpr std::uint64_t kReanchorSteps = 512;

    /// A window of `length` samples ending `lag` samples before the newest.
    struct Window {
        int length = 0;
        int lag = 0;
    };

    /// Room for `terms` sums (windows) for each of `channels`.
    SlidingDft(std::size_t channels, std::size_t terms);

    /// Σ x[s+i]·e^(−j2πi/M), i < length, over `window` of `channel`, kept as
    /// sum `term`; M is the grid's points per cycle, `cosines`/`sines` its
    /// table. `values` holds the channel's samples with absolute indices
    /// `first` to `newest`; the window must lie within them.
    std::complex<double> windowSum(std::size_t channel, std::size_t term, Window window,
                                   int perCycle, const double* cosines, const double* sines,
                                   const double* values, std::uint64_t first, std::uint64_t newest);

private:
    struct State {
        std::complex<double> sum;  ///< Σ x[k]·e^(−j2πk/M) over the window
        std::uint64_t end = 0;     ///< absolute index of the window's last sample
        std::uint64_t slides = 0;  ///< since the last direct sum
        std::size_t nonZero = 0;   ///< samples in the window that are not 0
        int perCycle = 0;          ///< 0 where no sum is held
        int length = 0;
    };

    static void direct(State& state, int length, int perCycle, const double* cosines,
                       const double* sines, const double* window, std::uint64_t start);
    static bool slide(State& state, int length, int perCycle, const double* cosines,
                      const double* sines, const double* values, std::uint64_t first,
                      std::uint64_t end);

    std::size_t terms_;
    std::vector<State> states_;  ///< per channel, per term
};

}  // namespace trivane::recording
