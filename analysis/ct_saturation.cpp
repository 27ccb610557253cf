// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/ct_saturation.h"

#include "analysis/harmonic_ratio.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace trivane::analysis {
namespace {

// Below this share of the samples' size, the even sum holds no offset.
constexpr double kNoOffsetShare = 1e-9;

double angleStep(std::size_t count) {
    return 2.0 * std::numbers::pi / static_cast<double>(count);
}

}  // namespace

double CycleFit::predicted(std::size_t k, std::size_t count) const {
    const double sine =
        std::numbers::sqrt2 *
        (phasor * std::polar(1.0, angleStep(count) * static_cast<double>(k))).real();
    return sine + offset * std::pow(decay, static_cast<double>(k));
}

std::optional<CycleFit> fitCycle(const double* cycle, std::size_t count) {
    if (count < 4 || count % 2 != 0) {
        return std::nullopt;
    }
    double even = 0.0;
    double odd = 0.0;
    double size = 0.0;
    for (std::size_t k = 0; k < count; k += 2) {
        even += cycle[k];
        odd += cycle[k + 1];
        size += std::abs(cycle[k]) + std::abs(cycle[k + 1]);
    }
    if (!std::isfinite(even) || !std::isfinite(odd)) {
        return std::nullopt;
    }
    CycleFit fit;
    const double half = static_cast<double>(count) / 2.0;
    if (std::abs(even) > kNoOffsetShare * size) {
        const double decay = odd / even;
        if (decay > 0.0 && decay < 1.0 - 1e-9) {
            fit.decay = decay;
            fit.offset =
                even * (1.0 - decay * decay) / (1.0 - std::pow(decay, static_cast<double>(count)));
        } else {
            // Not one decaying exponential: the mean is the best plain offset.
            fit.offset = (even + odd) / (2.0 * half);
        }
    }
    std::vector<double> rest(cycle, cycle + count);
    std::complex<double> sum;
    for (std::size_t k = 0; k < count; ++k) {
        rest[k] -= fit.offset * std::pow(fit.decay, static_cast<double>(k));
        sum += rest[k] * std::polar(1.0, -angleStep(count) * static_cast<double>(k));
    }
    fit.phasor = std::numbers::sqrt2 / static_cast<double>(count) * sum;
    const double magnitude = std::abs(fit.phasor);
    if (!(magnitude > 0.0)) {
        return std::nullopt;
    }
    double left = 0.0;
    for (std::size_t k = 0; k < count; ++k) {
        const double sine =
            std::numbers::sqrt2 *
            (fit.phasor * std::polar(1.0, angleStep(count) * static_cast<double>(k))).real();
        left += (rest[k] - sine) * (rest[k] - sine);
    }
    fit.residualShare = std::sqrt(left / static_cast<double>(count)) / magnitude;
    fit.secondHarmonicShare = harmonicRatio(rest.data(), count, 2).value_or(0.0);
    return fit;
}

std::optional<std::size_t> firstDeparture(const CycleFit& fit, std::size_t count,
                                          std::size_t offset, const double* later,
                                          std::size_t laterCount, double share) {
    const double limit = share * std::numbers::sqrt2 * std::abs(fit.phasor);
    for (std::size_t j = 0; j < laterCount; ++j) {
        if (std::abs(later[j] - fit.predicted(offset + j, count)) > limit) {
            return j;
        }
    }
    return std::nullopt;
}

}  // namespace trivane::analysis
