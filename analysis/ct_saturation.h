// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <complex>
#include <cstddef>
#include <optional>

// A current transformer that saturates stops passing its primary current on
// part of each cycle: the secondary current flattens or collapses between
// the zero crossings. Until it does, a fault current is a sine and one
// decaying offset. So one cycle of samples is fitted to exactly that, and
// what the fit leaves is the sign: next to nothing for a sound CT (noise,
// quantisation, a little harmonic content), a large share of the fundamental
// once the CT saturates. The offset is found from the sums of the even and
// of the odd samples, in which the sine cancels over a whole cycle; the sine
// is then the one-cycle DFT of what is left.

namespace trivane::analysis {

/// Share of the fundamental (RMS) that what a fit leaves may reach in a
/// cycle of a current the CT still follows.
inline constexpr double kSaturationShare = 0.12;

struct CycleFit {
    /// RMS; sample k of the cycle is √2·Re(phasor·e^(j·2πk/N)) + offset·decay^k.
    std::complex<double> phasor;
    double offset = 0.0;  ///< at the cycle's first sample
    double decay = 1.0;   ///< per sample; 1 for a constant offset
    /// The RMS of what the fit leaves, over |phasor|.
    double residualShare = 0.0;
    /// The second harmonic of the cycle less its offset, over |phasor|: what
    /// a decaying offset alone would put into that bin is not counted.
    double secondHarmonicShare = 0.0;

    /// Sample k from the cycle's first (k may be past the cycle), per the fit.
    double predicted(std::size_t k, std::size_t count) const;
};

/// The fit of `count` evenly spaced samples making one cycle. Empty where
/// `count` is odd or under 4, the fundamental is zero or a value is not
/// finite.
std::optional<CycleFit> fitCycle(const double* cycle, std::size_t count);

/// The first of `laterCount` samples, the first of them sample `offset`
/// from the fitted cycle's (of `count` samples) first, to depart from the
/// fit by more than `share` of its peak.
std::optional<std::size_t> firstDeparture(const CycleFit& fit, std::size_t count,
                                          std::size_t offset, const double* later,
                                          std::size_t laterCount, double share);

}  // namespace trivane::analysis
