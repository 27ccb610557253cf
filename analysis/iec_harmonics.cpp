// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/iec_harmonics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace trivane::analysis {
namespace {

double rootSumSquares(const std::vector<double>& bins, std::size_t from, std::size_t to) {
    double sum = 0.0;
    for (std::size_t k = from; k <= to; ++k) {
        sum += bins[k] * bins[k];
    }
    return std::sqrt(sum);
}

std::optional<double> distortion(const std::array<std::optional<double>, kIecHighest + 1>& orders,
                                 int highest) {
    if (highest < 2 || !orders[1] || !(*orders[1] > 0.0)) {
        return std::nullopt;
    }
    double sum = 0.0;
    for (int h = 2; h <= highest; ++h) {
        sum += *orders[static_cast<std::size_t>(h)] * *orders[static_cast<std::size_t>(h)];
    }
    return std::sqrt(sum) / *orders[1];
}

}  // namespace

int iecCycles(double nominalHz) {
    return std::abs(nominalHz - 50.0) <= std::abs(nominalHz - 60.0) ? 10 : 12;
}

void setDistortion(IecSpectrum& spectrum) {
    spectrum.thd = distortion(spectrum.components, spectrum.highestHarmonic);
    spectrum.thds = distortion(spectrum.subgroups, spectrum.highestHarmonic);
}

IecSpectrum iecSpectrumOf(const std::vector<double>& bins, std::size_t held, int cycles) {
    IecSpectrum spectrum;
    const auto n = static_cast<std::size_t>(cycles);
    held = std::min(held, bins.size());
    if (held == 0) {
        return spectrum;
    }
    spectrum.subgroups[0] = bins[0];
    spectrum.components[0] = bins[0];
    for (std::size_t h = 1; h <= kIecHighest && n * h + 1 < held; ++h) {
        spectrum.subgroups[h] = rootSumSquares(bins, n * h - 1, n * h + 1);
        spectrum.components[h] = bins[n * h];
        spectrum.highestHarmonic = static_cast<int>(h);
    }
    for (std::size_t h = 0; h < kIecHighest && n * h + n - 2 < held; ++h) {
        spectrum.interharmonics[h] = rootSumSquares(bins, n * h + 2, n * h + n - 2);
        spectrum.highestInterharmonic = static_cast<int>(h);
    }
    setDistortion(spectrum);
    return spectrum;
}

IecSpectrum IecSpectrumMaker::of(const double* grid, int points, int cycles, double bandBins,
                                 double scale) {
    auto transform = transforms_.find(points);
    if (transform == transforms_.end()) {
        transform =
            transforms_.emplace(points, RealFourier(static_cast<std::size_t>(points))).first;
    }
    bins_.resize(transform->second.bins());
    transform->second.transform(grid, bins_.data());
    // Strictly below the band: a bin on its edge is no longer held.
    // Nor ever the bin at half the points, whose phase the samples cannot tell.
    const int belowHalf = (points + 1) / 2;  // bins 0 to (points − 1) / 2
    const auto held = static_cast<std::size_t>(
        std::clamp(std::ceil(bandBins), 0.0, static_cast<double>(belowHalf)));
    rms_.resize(held);
    const double toRms = std::abs(scale) * std::numbers::sqrt2 / points;
    bool finite = true;
    for (std::size_t k = 0; k < held; ++k) {
        rms_[k] = std::sqrt(std::norm(bins_[k])) * (k == 0 ? toRms / std::numbers::sqrt2 : toRms);
        finite = finite && std::isfinite(rms_[k]);
    }
    if (!finite) {
        rms_.clear();
        IecSpectrum missing;
        missing.missing = true;
        return missing;
    }
    return iecSpectrumOf(rms_, held, cycles);
}

void IecAggregate::add(const IecSpectrum& spectrum) {
    ++windows_;
    missing_ = missing_ || spectrum.missing;
    if (spectrum.missing) {
        return;
    }
    highestHarmonic_ = std::min(highestHarmonic_, spectrum.highestHarmonic);
    highestInterharmonic_ = std::min(highestInterharmonic_, spectrum.highestInterharmonic);
    const auto square = [](const std::optional<double>& x) { return x ? *x * *x : 0.0; };
    for (std::size_t h = 0; h <= kIecHighest; ++h) {
        subgroups_[h] += square(spectrum.subgroups[h]);
        components_[h] += square(spectrum.components[h]);
    }
    for (std::size_t h = 0; h < kIecHighest; ++h) {
        interharmonics_[h] += square(spectrum.interharmonics[h]);
    }
}

IecSpectrum IecAggregate::take() {
    IecSpectrum aggregate;
    aggregate.missing = missing_ || windows_ == 0;
    if (!aggregate.missing) {
        const auto count = static_cast<double>(windows_);
        aggregate.highestHarmonic = highestHarmonic_;
        aggregate.highestInterharmonic = highestInterharmonic_;
        for (int h = 0; h <= highestHarmonic_; ++h) {
            const auto k = static_cast<std::size_t>(h);
            aggregate.subgroups[k] = std::sqrt(subgroups_[k] / count);
            aggregate.components[k] = std::sqrt(components_[k] / count);
        }
        for (int h = 0; h <= highestInterharmonic_; ++h) {
            const auto k = static_cast<std::size_t>(h);
            aggregate.interharmonics[k] = std::sqrt(interharmonics_[k] / count);
        }
        setDistortion(aggregate);
    }
    *this = IecAggregate();
    return aggregate;
}

}  // namespace trivane::analysis
