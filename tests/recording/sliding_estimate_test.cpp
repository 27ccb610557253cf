// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

#include "recording/estimation.h"

// Evenly spaced samples are estimated with running sums; over a long record
// they must give what a fresh sum over each window gives, without drift, and
// must recover from a missing sample and from a stretch of zeros.

namespace trivane::recording {
namespace {

// Feeds a million synthetic samples one by one to a PhasorEstimator and holds its running estimate
// against a phasor summed afresh over the same window. waveform() builds the input with one NaN
// and a stretch of zeros at fixed indices, and directPhasor() supplies the reference. The test
// walks the record once per case and, for each estimate it checks, expects a non-finite value, an
// exact zero or a close match, depending on what the window holds.
constexpr double kFrequency = 50.0;
constexpr std::size_t kSamples = 1'000'000;
constexpr std::size_t kMissingAt = 300'000;
constexpr std::size_t kZerosFrom = 600'000;

struct SlidingCase {
    const char* name;
    PhasorFilter filter;
    // The values used below all divide by four, which keeps m / 2 and m / 4 in directPhasor()
    // exact.
    int perCycle;
    /// Samples pushed between estimates.
    std::size_t stride;
};

// A waveform with a large offset, a harmonic, a little noise and steps in
// amplitude, so that rounding has every chance to build up.
std::vector<double> waveform(int perCycle) {
    std::vector<double> x(kSamples);
    std::uint64_t seed = 12345;
    for (std::size_t i = 0; i < kSamples; ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        // The shift leaves 53 bits, which a double holds exactly, so the noise lies in [-0.5,
        // 0.5). The fixed seed repeats it on every run.
        const double noise = static_cast<double>(seed >> 11) * 0x1p-53 - 0.5;
        const double angle = 2.0 * std::numbers::pi * static_cast<double>(i) / perCycle;
        const double amplitude = (i / 50'000) % 2 == 0 ? 100.0 : 2000.0;
        x[i] = 5000.0 + amplitude * std::cos(angle + 0.3) + 30.0 * std::sin(3.0 * angle) +
               0.01 * noise;
    }
    // Written after the loop, which would otherwise overwrite it. Subtracting a NaN from a running
    // sum leaves NaN, so the estimator can't recover by removing the old sample alone.
    x[kMissingAt] = std::numeric_limits<double>::quiet_NaN();
    // Three cycles exceed the longest window, one and a quarter cycles, so some windows hold
    // nothing but zeros.
    for (int i = 0; i < 3 * perCycle; ++i) {
        x[kZerosFrom + static_cast<std::size_t>(i)] = 0.0;
    }
    return x;
}

// A fresh sum over the window ending at sample `n`, in long double.
std::complex<double> directPhasor(const std::vector<double>& x, std::size_t n, PhasorFilter filter,
                                  int m) {
    const auto sum = [&](std::size_t first, int length) {
        std::complex<long double> s = 0.0L;
        for (int i = 0; i < length; ++i) {
            const long double angle = 2.0L * std::numbers::pi_v<long double> * i / m;
            s += static_cast<long double>(x[first + static_cast<std::size_t>(i)]) *
                 std::complex<long double>(std::cos(angle), -std::sin(angle));
        }
        return std::complex<double>(s);
    };
    switch (filter) {
        case PhasorFilter::FullCycle:
            // A cosine of amplitude A sums to A·m/2 over a cycle, so √2/m scales it to RMS:
            // amplitude 100 with m = 32 gives 1600, then 70.71. Half a cycle sums to half as much,
            // hence the doubled factor there.
            return sum(n + 1 - static_cast<std::size_t>(m), m) * (std::numbers::sqrt2 / m);
        case PhasorFilter::HalfCycle:
            return sum(n + 1 - static_cast<std::size_t>(m / 2), m / 2) *
                   (2.0 * std::numbers::sqrt2 / m);
        case PhasorFilter::Cosine: {
            // The real part is the cosine sum over the latest cycle, the imaginary part the same
            // sum a quarter cycle earlier. With m = 20 these cover n-19 to n and n-24 to n-5.
            const std::size_t first = n + 1 - static_cast<std::size_t>(m + m / 4);
            return std::complex<double>(sum(first + static_cast<std::size_t>(m / 4), m).real(),
                                        sum(first, m).real()) *
                   (2.0 / m / std::numbers::sqrt2);
        }
    }
    return {};
}

bool finite(std::complex<double> z) {
    return std::isfinite(z.real()) && std::isfinite(z.imag());
}

class SlidingEstimate : public ::testing::TestWithParam<SlidingCase> {};

TEST_P(SlidingEstimate, MatchesAFreshSumOverAMillionSamples) {
    const SlidingCase& c = GetParam();
    const std::vector<double> x = waveform(c.perCycle);
    const double spacing = 1.0 / (kFrequency * c.perCycle);
    PhasorEstimator estimator(c.filter, kFrequency, 1, c.perCycle);
    const std::size_t window =
        static_cast<std::size_t>(c.filter == PhasorFilter::HalfCycle ? c.perCycle / 2
                                 : c.filter == PhasorFilter::Cosine  ? c.perCycle + c.perCycle / 4
                                                                     : c.perCycle);
    const auto near = [&](std::size_t n, std::size_t event) {
        // Adding on both sides keeps the unsigned arithmetic from wrapping below zero.
        return n + 2 * window >= event && n <= event + 5 * window;
    };
    double worst = 0.0;
    std::size_t compared = 0;
    for (std::size_t n = 0; n < kSamples; ++n) {
        estimator.push(static_cast<double>(n) * spacing, &x[n]);
        if (n % c.stride != 0 || !estimator.ready()) {
            continue;
        }
        // Asked for before the thinning below, so that the estimator is queried at every stride
        // even where the result isn't compared.
        const std::complex<double> estimate = estimator.estimate(0);
        if (!(n % 97 == 0 || near(n, kMissingAt) || near(n, kZerosFrom))) {
            continue;
        }
        ASSERT_GE(n + 1, window) << "ready before a whole window";
        // True while the NaN is inside the window: for 32 samples, n from 300000 to 300031.
        const bool missing = n >= kMissingAt && n < kMissingAt + window;
        // True only when the whole window is zeros: for a full cycle of 32, n from 600031 to
        // 600095.
        const bool zeros = n + 1 >= kZerosFrom + window &&
                           n < kZerosFrom + 3 * static_cast<std::size_t>(c.perCycle);
        if (missing) {
            EXPECT_FALSE(finite(estimate)) << "sample " << n;
            continue;
        }
        if (zeros) {
            EXPECT_EQ(estimate, std::complex<double>(0.0, 0.0)) << "sample " << n;
            // -0.0 compares equal to 0.0, so the sign needs its own check.
            EXPECT_FALSE(std::signbit(estimate.real()) || std::signbit(estimate.imag()));
            continue;
        }
        const std::complex<double> truth = directPhasor(x, n, c.filter, c.perCycle);
        ASSERT_TRUE(finite(estimate)) << "sample " << n;
        const double error = std::abs(estimate - truth) / std::abs(truth);
        worst = std::max(worst, error);
        ASSERT_LE(error, 1e-9) << "sample " << n;
        ++compared;
    }
    // Guards against a run that compares next to nothing. At stride 23 the bound is 10309 / 23 / 2
    // = 224.
    EXPECT_GT(compared, kSamples / 97 / c.stride / 2);
    RecordProperty("worst_relative_error", std::to_string(worst));
}

INSTANTIATE_TEST_SUITE_P(
    Filters, SlidingEstimate,
    ::testing::Values(SlidingCase{"FullCycleEverySample", PhasorFilter::FullCycle, 32, 1},
                      SlidingCase{"HalfCycleEverySample", PhasorFilter::HalfCycle, 24, 1},
                      SlidingCase{"CosineEverySample", PhasorFilter::Cosine, 20, 1},
                      SlidingCase{"FullCycleEverySeventh", PhasorFilter::FullCycle, 80, 7},
                      SlidingCase{"CosineBeyondAWindowApart", PhasorFilter::Cosine, 16, 23}),
    [](const ::testing::TestParamInfo<SlidingCase>& row) { return row.param.name; });

}  // namespace
}  // namespace trivane::recording
