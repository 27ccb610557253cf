// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/harmonic_ratio.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace trivane::analysis {
namespace {

// The RMS value of the DFT bin `order` of the cycle.
double binRms(const double* cycle, std::size_t count, unsigned order) {
    const double step = 2.0 * std::numbers::pi * order / static_cast<double>(count);
    std::complex<double> sum;
    for (std::size_t k = 0; k < count; ++k) {
        sum += cycle[k] * std::polar(1.0, -step * static_cast<double>(k));
    }
    return std::numbers::sqrt2 / static_cast<double>(count) * std::abs(sum);
}

}  // namespace

HarmonicContent harmonicContent(const double* cycle, std::size_t count, unsigned order) {
    if (count == 0) {
        return {};
    }
    return {binRms(cycle, count, 1), binRms(cycle, count, order)};
}

std::optional<double> harmonicRatio(const double* cycle, std::size_t count, unsigned order) {
    if (order == 0 || count < 2 * static_cast<std::size_t>(order) + 1) {
        return std::nullopt;
    }
    const HarmonicContent content = harmonicContent(cycle, count, order);
    if (!(content.fundamental > 0.0) || !std::isfinite(content.harmonic) ||
        !std::isfinite(content.fundamental)) {
        return std::nullopt;
    }
    return content.harmonic / content.fundamental;
}

}  // namespace trivane::analysis
