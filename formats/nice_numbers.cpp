// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/nice_numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

namespace trivane {
namespace {

// count × 10^power, rounded once where 10^power is exact (|power| <= 22).
double timesPowerOfTen(int count, int power) {
    if (power >= 0 || power < -22) {
        return count * std::pow(10.0, power);
    }
    return count / std::pow(10.0, -power);
}

}  // namespace

double niceCeiling(double value, NiceSteps steps) {
    if (std::isinf(value) && value > 0.0) {
        return value;
    }
    if (!(value > 0.0)) {
        return 1.0;
    }
    // In tenths, so that each round number is a whole number times a power
    // of ten and can be formed with one correctly rounded operation.
    static constexpr std::array<int, 4> kTickTenths = {10, 20, 50, 100};
    static constexpr std::array<int, 11> kScaleTenths = {10, 12, 15, 20, 25, 30,
                                                         40, 50, 60, 80, 100};
    const std::span<const int> tenths =
        steps == NiceSteps::OneTwoFive ? std::span<const int>(kTickTenths) : kScaleTenths;
    // A tenth of the decade of `value`: log10 may land one decade low near a
    // power of ten, and the last step then reaches it.
    const int tenthPower = static_cast<int>(std::floor(std::log10(value))) - 1;
    for (const int t : tenths) {
        if (const double round = timesPowerOfTen(t, tenthPower); round >= value) {
            return round;
        }
    }
    return timesPowerOfTen(100, tenthPower);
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

AxisTicks axisTicks(double low, double high, int count) {
    AxisTicks ticks;
    if (!std::isfinite(low) || !std::isfinite(high) || !(high > low)) {
        return ticks;
    }
    // Each round finer needs about twice the ticks: a few rounds reach any
    // range, and the bound keeps a strange one from looping.
    int wanted = std::max(count, 2);
    for (int round = 0; round < 8; ++round, wanted *= 2) {
        ticks.step = tickStep(high - low, wanted);
        ticks.values = ticksOver(low, high, ticks.step);
        if (ticks.values.size() >= 2) {
            break;
        }
    }
    return ticks;
}

}  // namespace trivane
