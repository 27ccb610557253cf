// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <complex>
#include <cstddef>
#include <vector>

// The discrete Fourier transform of a real window of any length, in
// N·(sum of N's prime factors) operations: a window synchronised to the
// frequency has as many points as the rate gives it (960 at 4800 Hz over
// 12 cycles of 60 Hz, 961 over 10 cycles of 49.95 Hz), not a power of two.

namespace trivane::analysis {

class RealFourier {
public:
    /// Plans the transform of `points` (at least 1) real values.
    explicit RealFourier(std::size_t points);

    std::size_t points() const { return points_; }
    /// Bins 0 to points / 2, what a real signal's transform holds.
    std::size_t bins() const { return points_ / 2 + 1; }

    /// X[k] = Σ x[n]·e^(−j2πkn/N) for k < bins(), into `out` (room for
    /// bins()). Not thread-safe: the plan keeps its working room.
    void transform(const double* x, std::complex<double>* out) const;

private:
    std::size_t points_;
    /// Of half the points where they are even (two real values packed in
    /// each complex one), else of all of them.
    std::vector<std::size_t> factors_;
    std::size_t complexPoints_;
    std::vector<std::complex<double>> twiddles_;  ///< e^(−j2πk/complexPoints_)
    std::vector<std::complex<double>> unpack_;    ///< e^(−j2πk/points_), k < bins()
    mutable std::vector<std::complex<double>> in_;
    mutable std::vector<std::complex<double>> work_;
    mutable std::vector<std::complex<double>> scratch_;

    void complexTransform(const std::complex<double>* in, std::complex<double>* out, std::size_t n,
                          std::size_t stride, const std::size_t* factor) const;
    void butterfly(std::complex<double>* out, std::size_t m, std::size_t p,
                   std::size_t stride) const;
};

}  // namespace trivane::analysis
