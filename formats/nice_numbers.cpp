// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/nice_numbers.h"

#include <array>
#include <cmath>
#include <span>

namespace trivane {

double niceCeiling(double value, NiceSteps steps) {
    if (std::isinf(value) && value > 0.0) {
        return value;
    }
    if (!(value > 0.0)) {
        return 1.0;
    }
    static constexpr std::array<double, 3> kTickFactors = {1.0, 2.0, 5.0};
    static constexpr std::array<double, 4> kScaleFactors = {1.0, 2.0, 2.5, 5.0};
    const std::span<const double> factors =
        steps == NiceSteps::OneTwoFive ? std::span<const double>(kTickFactors) : kScaleFactors;
    const double power = std::pow(10.0, std::floor(std::log10(value)));
    for (const double factor : factors) {
        if (factor * power >= value) {
            return factor * power;
        }
    }
    return 10.0 * power;
}

double tickStep(double span, int count) {
    return niceCeiling(span / count, NiceSteps::OneTwoFive);
}

std::vector<double> ticksOver(double low, double high, double step) {
    std::vector<double> ticks;
    if (!(step > 0.0) || !std::isfinite(step) || !((high - low) / step < kMaxTicks)) {
        return ticks;
    }
    for (double v = std::ceil(low / step) * step; v <= high + step * 1e-9; v += step) {
        if (!ticks.empty() && !(v > ticks.back())) {
            break;  // too small a step to move a number this large
        }
        ticks.push_back(v);
    }
    return ticks;
}

}  // namespace trivane
