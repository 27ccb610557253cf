// SPDX-License-Identifier: GPL-3.0-or-later
// The summary's harmonic flags on writer-made records: a transformer's
// inrush (unipolar lobes) flagged, not a fault's decaying offset nor lobes
// under a collapsed voltage; overexcitation's fifth; a distorted voltage
// against the THD limit.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/event_summary.h"
#include "analysis/harmonic_flags.h"
#include "comtrade/record.h"
#include "record_writer.h"
#include "temp_dir.h"

namespace trivane::analysis {
namespace {

constexpr double kFrequency = 50.0;
constexpr double kOmega = 2.0 * std::numbers::pi * kFrequency;
constexpr double kEvent = 0.1;  ///< energising, or the fault

// What a phase does: its value at t, phase p (0 to 2).
using Phase = std::function<double(double t, int p)>;

double shifted(double t, int p) {
    return kOmega * t - 2.0 * std::numbers::pi * p / 3.0;
}

// 63.5 kV phases, at `share` of that from the event on.
Phase voltages(double share) {
    return [share](double t, int p) {
        return 63.5 * std::numbers::sqrt2 * (t >= kEvent ? share : 1.0) * std::cos(shifted(t, p));
    };
}

// A magnetising current: lobes of one polarity (phase B's the other), with a
// little load: H2 / H1 near 0.35.
double inrush(double t, int p) {
    if (t < kEvent) {
        return 0.0;
    }
    const double lobe = std::max(0.0, std::cos(shifted(t, p)));
    const double sign = p == 1 ? -1.0 : 1.0;
    return 800.0 * sign * (lobe + 0.1 * std::cos(shifted(t, p)));
}

// A fault's current, its offset full on every phase, decaying with `tau`.
Phase faultCurrent(double tau) {
    return [tau](double t, int p) {
        if (t < kEvent) {
            return 200.0 * std::cos(shifted(t, p) - 0.5);
        }
        const double angle = -2.0 * std::numbers::pi * p / 3.0;
        return 6000.0 * (std::cos(shifted(t, p)) -
                         std::cos(kOmega * kEvent + angle) * std::exp(-(t - kEvent) / tau));
    };
}

// A load current with a fifth harmonic of 40 %: an overexcited core's.
double overexcited(double t, int p) {
    return 300.0 * (std::cos(shifted(t, p)) + 0.4 * std::cos(5.0 * shifted(t, p)));
}

// Voltages with a 10 % fifth throughout, a plain load current.
double distortedVoltage(double t, int p) {
    return 63.5 * std::numbers::sqrt2 *
           (std::cos(shifted(t, p)) + 0.1 * std::cos(5.0 * shifted(t, p)));
}
double load(double t, int p) {
    return 300.0 * std::cos(shifted(t, p) - 0.4);
}

struct FlagCase {
    const char* name;
    Phase voltage;
    Phase current;
    double thdLimit;
    int inrush;  ///< flags expected
    int overexcitation;
    std::size_t distorted;  ///< voltage channels over the limit
};

class Flags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(Flags, RaiseWhatTheWaveformsShow) {
    const FlagCase& c = GetParam();
    std::vector<recording::testing::WaveformChannel> channels;
    const char* names[] = {"A", "B", "C"};
    for (int p = 0; p < 3; ++p) {
        channels.push_back({{std::string("V") + names[p], names[p], "kV"},
                            [v = c.voltage, p](double t) { return v(t, p); }});
    }
    for (int p = 0; p < 3; ++p) {
        channels.push_back({{std::string("I") + names[p], names[p], "A"},
                            [i = c.current, p](double t) { return i(t, p); }});
    }
    recording::testing::TempDir dir;
    auto record = recording::testing::waveformRecord(
        channels, recording::testing::evenTimes(4000.0, 4000 * 3 / 5),
        comtrade::DataFormat::Binary);
    recording::testing::WriterOptions options;
    options.format = comtrade::DataFormat::Binary;
    options.rates = {{4000.0, record.values.size()}};
    const comtrade::RecordSource source =
        comtrade::openRecord(recording::testing::writeRecord(dir.path(), "flags", record, options));
    const recording::EstimateRun analysis(source, {});
    HarmonicFlagSettings settings;
    settings.thdLimit = c.thdLimit;
    const HarmonicFlags flags = flagHarmonics(analysis, settings);
    int inrushes = 0;
    int overexcitations = 0;
    for (const RatioFlag& flag : flags.ratios) {
        (flag.kind == RatioKind::Inrush ? inrushes : overexcitations) += 1;
        EXPECT_EQ(analysis.groups()[flag.group].name, "I");
        ASSERT_TRUE(flag.voltageGroup);
        EXPECT_GE(flag.endSeconds - flag.startSeconds, 1.0 / kFrequency - 1e-9);
        if (flag.kind == RatioKind::Inrush) {
            EXPECT_GE(flag.startSeconds, kEvent);
            EXPECT_NEAR(flag.largestRatio, 0.35, 0.02);
            EXPECT_TRUE(flag.phases[0] && flag.phases[1] && flag.phases[2]);
        } else {
            EXPECT_NEAR(flag.largestRatio, 0.40, 0.01);
        }
    }
    EXPECT_EQ(inrushes, c.inrush);
    EXPECT_EQ(overexcitations, c.overexcitation);
    EXPECT_EQ(flags.distortion.size(), c.distorted);
    for (const DistortionFlag& flag : flags.distortion) {
        EXPECT_NEAR(flag.largestThd, 0.10, 1e-3);
        EXPECT_EQ(flag.windowsOver, flag.windows);
    }
}

// The summary's one pass: the flagger takes the summary builder's columns.
TEST(HarmonicFlagger, FollowsTheSummarysOwnPassOverTheSamples) {
    std::vector<recording::testing::WaveformChannel> channels;
    const char* names[] = {"A", "B", "C"};
    const Phase voltage = voltages(0.98);
    for (int p = 0; p < 3; ++p) {
        channels.push_back(
            {{std::string("I") + names[p], names[p], "A"}, [p](double t) { return inrush(t, p); }});
    }
    for (int p = 0; p < 3; ++p) {
        channels.push_back({{std::string("V") + names[p], names[p], "kV"},
                            [voltage, p](double t) { return voltage(t, p); }});
    }
    recording::testing::TempDir dir;
    auto record = recording::testing::waveformRecord(
        channels, recording::testing::evenTimes(4000.0, 2400), comtrade::DataFormat::Binary);
    recording::testing::WriterOptions options;
    options.format = comtrade::DataFormat::Binary;
    options.rates = {{4000.0, record.values.size()}};
    const comtrade::RecordSource source =
        comtrade::openRecord(recording::testing::writeRecord(dir.path(), "pass", record, options));
    const recording::EstimateRun analysis(source, {});
    EventSummaryBuilder summary(analysis, {});
    HarmonicFlagger flagger(analysis, {}, summary.channels());
    comtrade::RecordReader reader(source, analysis.settings().basis);
    comtrade::ChannelBlock block;
    std::vector<const double*> columns(summary.channels().size());
    while (reader.readChannels(block, summary.channels(), 1000)) {
        for (std::size_t k = 0; k < columns.size(); ++k) {
            columns[k] = block.values[k].data();
        }
        summary.append(block.seconds.data(), columns.data(), block.count);
        flagger.append(block.seconds.data(), columns.data(), block.count);
    }
    summary.finish();
    const HarmonicFlags flags = flagger.finish();
    ASSERT_EQ(flags.ratios.size(), 1u);
    EXPECT_EQ(flags.ratios[0].kind, RatioKind::Inrush);
    EXPECT_EQ(analysis.groups()[*flags.ratios[0].voltageGroup].name, "V");

    EXPECT_THROW(HarmonicFlagger(analysis, {}, {0, 1}), std::invalid_argument);
}

INSTANTIATE_TEST_SUITE_P(
    Records, Flags,
    ::testing::Values(
        FlagCase{"inrush_under_a_healthy_voltage", voltages(0.98), inrush, 0.08, 1, 0, 0},
        FlagCase{"lobes_under_a_collapsed_voltage", voltages(0.3), inrush, 0.08, 0, 0, 0},
        FlagCase{"fault_full_offset_collapsed", voltages(0.3), faultCurrent(0.03), 0.08, 0, 0, 0},
        FlagCase{"full_offset_of_10_ms_voltage_held", voltages(1.0), faultCurrent(0.01), 0.08, 0, 0,
                 0},
        FlagCase{"overexcitation_fifth", voltages(1.0), overexcited, 0.08, 0, 1, 0},
        FlagCase{"thd_10_percent_over_an_8_percent_limit", distortedVoltage, load, 0.08, 0, 0, 3},
        FlagCase{"thd_10_percent_within_a_12_percent_limit", distortedVoltage, load, 0.12, 0, 0,
                 0}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace trivane::analysis
