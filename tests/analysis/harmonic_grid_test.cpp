// SPDX-License-Identifier: GPL-3.0-or-later
// The two pieces every spectrum stands on: the transform of any length
// against the sum that defines it, and the interpolation onto a window's own
// grid against the sine it samples, up to the band it promises.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/even_grid.h"
#include "analysis/fourier.h"

namespace trivane::analysis {
namespace {

class AnyLength : public ::testing::TestWithParam<std::size_t> {};

TEST_P(AnyLength, TransformIsTheDefiningSum) {
    const std::size_t n = GetParam();
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i) {
        x[i] = std::sin(0.37 * static_cast<double>(i * i) + 1.0) + 0.25;
    }
    const RealFourier fourier(n);
    std::vector<std::complex<double>> bins(fourier.bins());
    fourier.transform(x.data(), bins.data());
    for (std::size_t k = 0; k < bins.size(); ++k) {
        std::complex<double> sum;
        for (std::size_t i = 0; i < n; ++i) {
            sum += x[i] * std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>(k * i) /
                                              static_cast<double>(n));
        }
        EXPECT_LT(std::abs(sum - bins[k]), 1e-9 * static_cast<double>(n)) << "bin " << k;
    }
}

// Fours, twos, threes, fives, a prime and the sizes records give.
INSTANTIATE_TEST_SUITE_P(Lengths, AnyLength,
                         ::testing::Values(1, 2, 3, 5, 7, 12, 16, 97, 800, 960, 961, 1282),
                         [](const auto& row) { return std::to_string(row.param); });

class Interpolated : public ::testing::TestWithParam<double> {};

// A grid a little finer than the samples, so that every grid point falls
// between two of them.
TEST_P(Interpolated, HoldsToItsAccuracyWithinThePassBand) {
    const double cyclesPerSample = GetParam();
    SampleBuffer buffer(1);
    std::vector<double> times(3000);
    std::vector<double> values(3000);
    for (std::size_t i = 0; i < times.size(); ++i) {
        times[i] = static_cast<double>(i) * 1e-3;
        values[i] =
            std::cos(2.0 * std::numbers::pi * cyclesPerSample * static_cast<double>(i) + 0.3);
    }
    const double* column = values.data();
    buffer.append(times.data(), &column, times.size());
    GridSampler sampler(1e-9);
    const GridWindow window{0.5, 0.9993e-3, 1000};
    const GridSampler::Placement placement = sampler.place(buffer, window);
    ASSERT_EQ(placement.fit, GridFit::Resampled);
    EXPECT_NEAR(placement.bandHz, GridSampler::kPassBand * 500.0, 1e-6);
    std::vector<double> grid(1000);
    sampler.fill(buffer, placement, 0, grid.data());
    for (int g = 0; g < window.points; ++g) {
        const double t = window.start + g * window.step;
        EXPECT_NEAR(grid[static_cast<std::size_t>(g)],
                    std::cos(2.0 * std::numbers::pi * cyclesPerSample * t * 1e3 + 0.3),
                    GridSampler::kResampledAccuracy)
            << "point " << g;
    }
}

INSTANTIATE_TEST_SUITE_P(Frequencies, Interpolated,
                         ::testing::Values(0.01, 0.1, 0.25, 0.35, GridSampler::kPassBand / 2),
                         [](const auto& row) {
                             return "cycles_per_sample_" +
                                    std::to_string(static_cast<int>(row.param * 1000));
                         });

TEST(GridSampler, SamplesOnTheGridAreTakenAsTheyAreAndUnevenOnesAreNot) {
    SampleBuffer buffer(1);
    std::vector<double> times{0.0, 1.0, 2.0, 3.0, 4.0, 5.0};
    std::vector<double> values{1.0, 2.0, 3.0, 4.0, 5.0, 6.0};
    const double* column = values.data();
    buffer.append(times.data(), &column, times.size());
    GridSampler sampler(1e-9);
    const GridSampler::Placement direct = sampler.place(buffer, {1.0, 1.0, 4});
    ASSERT_EQ(direct.fit, GridFit::Direct);
    EXPECT_EQ(GridSampler::direct(buffer, direct, 0)[0], 2.0);
    // Not yet held, then a grid whose interpolation reaches before the first.
    EXPECT_EQ(sampler.place(buffer, {3.0, 1.0, 4}).fit, GridFit::NotHeld);
    EXPECT_EQ(sampler.place(buffer, {0.5, 1.0, 2}).fit, GridFit::NotHeld);

    SampleBuffer uneven(1);
    std::vector<double> jittered(60);
    std::vector<double> zeros(60, 0.0);
    for (std::size_t i = 0; i < jittered.size(); ++i) {
        jittered[i] = static_cast<double>(i) + (i == 30 ? 0.3 : 0.0);
    }
    const double* zero = zeros.data();
    uneven.append(jittered.data(), &zero, jittered.size());
    EXPECT_EQ(sampler.place(uneven, {25.5, 1.0, 10}).fit, GridFit::Uneven);
    EXPECT_EQ(sampler.place(uneven, {5.5, 1.0, 10}).fit, GridFit::Unreachable);
}

}  // namespace
}  // namespace trivane::analysis
