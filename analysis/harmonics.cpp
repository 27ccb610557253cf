// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/harmonics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/grid_windows.h"

namespace trivane::analysis {

HarmonicRatios harmonicRatios(const CycleHarmonics& harmonics) {
    HarmonicRatios ratios;
    const std::optional<double>& fundamental = harmonics.rms[1];
    if (!fundamental || !(*fundamental > 0.0)) {
        return ratios;
    }
    if (harmonics.rms[2]) {
        ratios.second = *harmonics.rms[2] / *fundamental;
    }
    if (harmonics.rms[5]) {
        ratios.fifth = *harmonics.rms[5] / *fundamental;
    }
    return ratios;
}

std::optional<double> cycleDistortion(const CycleHarmonics& harmonics) {
    const std::optional<double>& fundamental = harmonics.rms[1];
    if (harmonics.highest < 2 || !fundamental || !(*fundamental > 0.0)) {
        return std::nullopt;
    }
    double sum = 0.0;
    for (int h = 2; h <= harmonics.highest; ++h) {
        const double x = harmonics.rms[static_cast<std::size_t>(h)].value_or(0.0);
        sum += x * x;
    }
    return std::sqrt(sum) / *fundamental;
}

CycleHarmonics CycleSpectrum::of(const double* grid, int points, double bandOrders) {
    CycleHarmonics harmonics;
    // A harmonic at the band's edge is no longer held: strictly below it.
    harmonics.highest = std::clamp(static_cast<int>(std::ceil(bandOrders)) - 1, 0, kCycleHighest);
    auto transform = transforms_.find(points);
    if (transform == transforms_.end()) {
        transform =
            transforms_.emplace(points, RealFourier(static_cast<std::size_t>(points))).first;
    }
    bins_.resize(transform->second.bins());
    transform->second.transform(grid, bins_.data());
    const double scale = 1.0 / points;
    // Never the bin at half the points: the samples cannot tell its phase.
    harmonics.highest = std::min(harmonics.highest, (points - 1) / 2);
    for (int h = 0; h <= harmonics.highest; ++h) {
        const double rms = std::abs(bins_[static_cast<std::size_t>(h)]) * scale *
                           (h == 0 ? 1.0 : std::numbers::sqrt2);
        if (!std::isfinite(rms)) {
            harmonics.missing = true;
            harmonics.rms = {};
            return harmonics;
        }
        harmonics.rms[static_cast<std::size_t>(h)] = rms;
    }
    return harmonics;
}

std::optional<HarmonicRatios> cycleRatios(const recording::SampleRing& ring, std::size_t channel,
                                          double endSeconds, double frequencyHz, double tolerance) {
    const std::optional<std::uint64_t> end = ring.atOrBefore(endSeconds);
    if (!end || *end == ring.oldest()) {
        return std::nullopt;
    }
    const double period = 1.0 / frequencyHz;
    const double spacing = ring.time(*end) - ring.time(*end - 1);
    if (!(spacing > 0.0)) {
        return std::nullopt;
    }
    // A cycle's samples and the interpolation's reach on each side.
    const auto reach =
        static_cast<std::uint64_t>(std::ceil(period / spacing)) + GridSampler::kReach + 2;
    const std::uint64_t from = *end >= ring.oldest() + reach ? *end - reach : ring.oldest();
    const std::uint64_t to = std::min(*end + GridSampler::kReach + 1, ring.newest());
    std::vector<double> times;
    std::vector<double> values;
    for (std::uint64_t i = from; i <= to; ++i) {
        times.push_back(ring.time(i));
        values.push_back(ring.value(channel, i));
    }
    const double* column = values.data();
    std::optional<HarmonicRatios> ratios;
    // The one window a cycle's stream gives at the sample `end`.
    CycleWindows windows(1, frequencyHz, {recording::WindowStep::Kind::Samples, 1}, tolerance);
    const GridSink take = [&](const GridValues& window) {
        if (std::abs(window.endSeconds - ring.time(*end)) > tolerance ||
            window.fit == GridFit::Uneven) {
            return;
        }
        CycleSpectrum spectrum;
        const CycleHarmonics harmonics =
            spectrum.of(window.channels[0], window.points, window.bandBins());
        if (!harmonics.missing) {
            ratios = harmonicRatios(harmonics);
        }
    };
    windows.append(times.data(), &column, times.size(), take);
    windows.finish(take);
    return ratios;
}

}  // namespace trivane::analysis
