// SPDX-License-Identifier: GPL-3.0-or-later
// One record's samples at another's instants: a sine taken at 960 Hz read at
// the instants of a 1 kHz record that started 13 ms earlier, within the
// estimator's interpolation error; nothing where the samples do not reach or
// a sample is missing.

#include "recording/common_time_base.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace trivane::recording {
namespace {

constexpr double kOffset = 0.013;

double wave(double t) {
    return std::sqrt(2.0) * 100.0 * std::cos(2.0 * std::numbers::pi * 50.0 * t + 0.4);
}

comtrade::HeldSamples sampled(double rate, double from, std::size_t count) {
    comtrade::HeldSamples held;
    held.analog.resize(1);
    for (std::size_t n = 0; n < count; ++n) {
        const double t = static_cast<double>(n) / rate;
        held.seconds.push_back(t);
        held.analog[0].push_back(wave(from + t));
    }
    return held;
}

TEST(CommonTimeBase, GivesTheOtherRecordsWaveformAtTheseInstants) {
    // The other recorder starts 13 ms after this one, at 960 Hz.
    const comtrade::HeldSamples other = sampled(960.0, kOffset, 192);
    std::vector<double> here;
    for (std::size_t n = 0; n < 250; ++n) {
        here.push_back(static_cast<double>(n) / 1000.0);
    }
    const comtrade::HeldSamples aligned = onLocalTimeBase(other, here, kOffset);
    ASSERT_EQ(aligned.seconds, here);
    ASSERT_EQ(aligned.analog.size(), 1U);
    std::size_t inside = 0;
    for (std::size_t n = 0; n < here.size(); ++n) {
        const double t = here[n];
        const bool covered = t >= kOffset - 1e-12 && t <= kOffset + 191.0 / 960.0 + 1e-12;
        ASSERT_EQ(std::isnan(aligned.analog[0][n]), !covered) << "at " << t;
        if (covered) {
            // Cubic interpolation at 19.2 samples per cycle: 0.03 % of the peak.
            EXPECT_NEAR(aligned.analog[0][n], wave(t), 3e-4 * 141.5) << "at " << t;
            ++inside;
        }
    }
    EXPECT_EQ(inside, 199U);
}

TEST(CommonTimeBase, IsExactOnASampleAndMissingBesideAMissingOne) {
    comtrade::HeldSamples other = sampled(1000.0, 0.0, 40);
    other.analog[0][20] = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> at{0.010, 0.0105, 0.0195, 0.0215, 0.0225, 0.0300};
    const std::vector<double> values = valuesAt(other.seconds, other.analog[0], at);
    EXPECT_EQ(values[0], other.analog[0][10]);
    EXPECT_NEAR(values[1], wave(0.0105), 3e-4 * 141.5);
    EXPECT_TRUE(std::isnan(values[2]));                  // between samples 20 and 21
    EXPECT_TRUE(std::isnan(values[3]));                  // its nodes reach back to sample 20
    EXPECT_NEAR(values[4], wave(0.0225), 3e-4 * 141.5);  // nodes 21 to 24
    EXPECT_EQ(values[5], other.analog[0][30]);
}

}  // namespace
}  // namespace trivane::recording
