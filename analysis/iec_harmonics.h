// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <map>
#include <optional>
#include <vector>

#include "analysis/fourier.h"

// Harmonics as power-quality instruments measure them (IEC 61000-4-7): a
// window of 10 cycles (50 Hz systems) or 12 (60 Hz), synchronised to the
// frequency, gives bins C_k a tenth (a twelfth) of the fundamental apart,
// 5 Hz at either; n being the window's cycles,
//  - the harmonic subgroup Y_sg,h = √(C²(nh−1) + C²(nh) + C²(nh+1)), which
//    takes in what a frequency a little off the window's spreads next to it,
//  - the harmonic component Y_h = C(nh), the bin alone,
//  - the centred interharmonic subgroup between h and h+1, Y_isg,h, the root
//    sum of squares of the bins C(nh+2) to C(nh+n−2),
//  - THD = √(Σ Y_h²) / Y_1 and THDS = √(Σ Y_sg,h²) / Y_sg,1 over h = 2 to 50.
// Over 150 cycles (180 at 60 Hz: 15 windows) the values are aggregated as
// IEC 61000-4-30 does, as the root mean square of the windows' values.
//
// A figure is given only where every bin it takes lies below the band the
// window's grid holds to (the samples' Nyquist frequency, or less where the
// grid is interpolated): the highest order the rate supports is said, and
// nothing above it is made up.

namespace trivane::analysis {

inline constexpr int kIecHighest = 50;
inline constexpr int kAggregatedWindows = 15;

/// The window's cycles: 10 for a system nearer 50 Hz than 60, else 12.
int iecCycles(double nominalHz);

struct IecSpectrum {
    /// The DC's magnitude (h0), then Y_sg,1 to Y_sg,50 (RMS, the channel's
    /// unit); empty above highestHarmonic.
    std::array<std::optional<double>, kIecHighest + 1> subgroups{};
    /// The DC, then Y_1 to Y_50.
    std::array<std::optional<double>, kIecHighest + 1> components{};
    /// Y_isg,0 (between the DC and the fundamental) to Y_isg,49.
    std::array<std::optional<double>, kIecHighest> interharmonics{};
    /// Ratios (not percent), to the highest order held; empty where the
    /// fundamental is zero or no harmonic above it is held.
    std::optional<double> thd;
    std::optional<double> thds;
    int highestHarmonic = 0;
    /// −1 where not even Y_isg,0 is held.
    int highestInterharmonic = -1;
    /// The window touches missing data: no figure at all.
    bool missing = false;
};

/// The spectrum of a window of `cycles` cycles on an even grid of `points`
/// values, which hold up to `bandBins` bins (GridValues::bandBins()). Keeps one transform per grid
/// size.
class IecSpectrumMaker {
public:
    IecSpectrum of(const double* grid, int points, int cycles, double bandBins, double scale = 1.0);
    /// The last window's bins C_0, C_1, ... (RMS) below its band.
    const std::vector<double>& bins() const { return rms_; }

private:
    std::map<int, RealFourier> transforms_;
    std::vector<std::complex<double>> bins_;
    std::vector<double> rms_;
};

/// The spectrum's figures from the bins C_k (RMS) of a window of `cycles`
/// cycles, of which the first `held` lie below its band.
IecSpectrum iecSpectrumOf(const std::vector<double>& bins, std::size_t held, int cycles);

/// THD and THDS of a spectrum's subgroups and components, to its highest
/// harmonic.
void setDistortion(IecSpectrum& spectrum);

/// The root mean square of kAggregatedWindows windows' values, and the
/// distortion of what that gives.
class IecAggregate {
public:
    void add(const IecSpectrum& spectrum);
    bool full() const { return windows_ == kAggregatedWindows; }
    /// The aggregate of the windows added since the last call, which
    /// starts the next; missing where any of them was.
    IecSpectrum take();

private:
    std::size_t windows_ = 0;
    bool missing_ = false;
    int highestHarmonic_ = kIecHighest;
    int highestInterharmonic_ = kIecHighest - 1;
    std::array<double, kIecHighest + 1> subgroups_{};
    std::array<double, kIecHighest + 1> components_{};
    std::array<double, kIecHighest> interharmonics_{};
};

}  // namespace trivane::analysis
