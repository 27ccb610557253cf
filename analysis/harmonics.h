// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <map>
#include <optional>
#include <vector>

#include "analysis/fourier.h"
#include "recording/sample_ring.h"

// The harmonics a fault record's one-cycle window holds: the one-cycle DFT's
// bins 0 (the DC) to 15, and the ratios of the second and fifth to the
// fundamental that transformer protection restrains on (the second for
// inrush, the fifth for overexcitation). Over one cycle the DFT separates
// the whole harmonics exactly; what lies between them (interharmonics, a
// decaying offset) spreads over the bins.

namespace trivane::analysis {

inline constexpr int kCycleHighest = 15;

struct CycleHarmonics {
    /// RMS of harmonics 0 (the DC's magnitude) to kCycleHighest, in the
    /// channel's unit: empty above `highest`, and every one empty where the
    /// window touches missing data.
    std::array<std::optional<double>, kCycleHighest + 1> rms{};
    /// The highest harmonic below the band the window's grid holds to.
    int highest = 0;
    bool missing = false;
};

struct HarmonicRatios {
    /// |H2| / |H1| and |H5| / |H1|: empty where the fundamental is zero or
    /// the harmonic lies above the window's band.
    std::optional<double> second;
    std::optional<double> fifth;
};

HarmonicRatios harmonicRatios(const CycleHarmonics& harmonics);

/// √(Σ H_h²) / H_1 over h = 2 to the highest held (up to kCycleHighest);
/// empty where the fundamental is zero or no harmonic above it is held.
std::optional<double> cycleDistortion(const CycleHarmonics& harmonics);

/// The harmonics of one cycle on an even grid of `points` values, which
/// hold up to `bandOrders` times the fundamental (GridValues::bandBins()). Keeps one transform per
/// grid size.
class CycleSpectrum {
public:
    CycleHarmonics of(const double* grid, int points, double bandOrders);

private:
    std::map<int, RealFourier> transforms_;
    std::vector<std::complex<double>> bins_;
};

/// The ratios of one channel's one-cycle window ending at the last sample at
/// or before `endSeconds`, from what `ring` holds: the window and, where its
/// samples are not a whole number per cycle, the interpolation's reach
/// around it (GridSampler::kReach samples on each side). Empty where the
/// ring does not hold them, they are not evenly spaced within `tolerance`
/// seconds, or they touch missing data.
std::optional<HarmonicRatios> cycleRatios(const recording::SampleRing& ring, std::size_t channel,
                                          double endSeconds, double frequencyHz, double tolerance);

}  // namespace trivane::analysis
