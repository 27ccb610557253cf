// SPDX-License-Identifier: GPL-3.0-or-later
// Harmonics of writer-made records of known content: the power-quality
// windows' bins, subgroups and distortion, synchronised to a frequency off
// the nominal one, held to what the rate supports, and aggregated; the
// one-cycle spectra and ratios of fault records.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "analysis/harmonic_stream.h"
#include "analysis/harmonics.h"
#include "comtrade/record.h"
#include "record_writer.h"
#include "recording/sample_ring.h"
#include "temp_dir.h"

namespace trivane::analysis {
namespace {

using recording::testing::Tone;
using recording::testing::WaveformChannel;

// A voltage group of three like phases (a third of a cycle apart at every
// tone's own order), written as FLOAT32 so that no quantisation blurs the
// bins.
struct Written {
    recording::testing::TempDir dir;
    comtrade::RecordSource source;
};

std::unique_ptr<Written> writeVoltages(
    const std::vector<Tone>& tones, double fundamentalHz, double rate, double seconds,
    double nominalHz, comtrade::DataFormat format = comtrade::DataFormat::Float32) {
    std::vector<WaveformChannel> channels;
    const char* phases[] = {"A", "B", "C"};
    for (int p = 0; p < 3; ++p) {
        std::vector<Tone> shifted = tones;
        for (Tone& tone : shifted) {
            tone.angleDegrees -= 120.0 * p * std::round(tone.frequency / fundamentalHz);
        }
        channels.push_back(
            {{std::string("V") + phases[p], phases[p], "V"}, recording::testing::tonesOf(shifted)});
    }
    auto written = std::make_unique<Written>();
    const auto times =
        recording::testing::evenTimes(rate, static_cast<std::size_t>(std::llround(seconds * rate)));
    recording::testing::WriterRecord record =
        recording::testing::waveformRecord(channels, times, format);
    recording::testing::WriterOptions options;
    options.format = format;
    options.frequency = nominalHz;
    options.rates = {{rate, record.values.size()}};
    const std::string path =
        recording::testing::writeRecord(written->dir.path(), "tones", record, options);
    written->source = comtrade::openRecord(path);
    return written;
}

struct Collected {
    std::vector<HarmonicWindow> windows;
    HarmonicStreamEnd end;
};

Collected harmonicsOf(const comtrade::RecordSource& source,
                      const recording::EstimateSettings& settings,
                      HarmonicStreamSettings harmonics = {}) {
    const recording::EstimateRun analysis(source, settings);
    harmonics.channels = {0};
    Collected collected;
    collected.end = streamHarmonics(analysis, harmonics, [&](const HarmonicWindow& window) {
        collected.windows.push_back(window);
    });
    return collected;
}

const std::vector<Tone> kDistorted = {{50.0, 230.0}, {250.0, 11.5}, {255.0, 1.0}};

TEST(IecHarmonics, TheSubgroupTakesInTheInterharmonicBesideTheHarmonic) {
    const auto written = writeVoltages(kDistorted, 50.0, 6400.0, 1.0, 50.0);
    recording::EstimateSettings settings;
    const recording::EstimateRun analysis(written->source, settings);
    std::optional<IecSpectrum> first;
    HarmonicStreamSettings harmonics;
    harmonics.channels = {0};
    streamHarmonics(analysis, harmonics, [&](const HarmonicWindow& window) {
        if (!first) {
            first = window.iec[0];
        }
    });
    ASSERT_TRUE(first);
    ASSERT_EQ(first->highestHarmonic, kIecHighest);
    // The 250 Hz bin alone, the H5 subgroup with the 255 Hz bin beside it.
    EXPECT_NEAR(*first->components[5], 11.500, 5e-4);
    EXPECT_NEAR(*first->subgroups[5], std::sqrt(11.5 * 11.5 + 1.0), 5e-4);
    EXPECT_NEAR(*first->subgroups[5], 11.543, 5e-4);
    EXPECT_NEAR(*first->subgroups[1], 230.0, 1e-3);
    EXPECT_NEAR(*first->thd * 100.0, 5.00, 5e-3);
    EXPECT_NEAR(*first->thds * 100.0, 5.02, 5e-3);
    // 255 Hz lies in no centred interharmonic subgroup (260 to 290 Hz).
    EXPECT_NEAR(*first->interharmonics[5], 0.0, 1e-6);
}

struct SynchronisedCase {
    const char* name;
    double recordHz;   ///< what the waveform runs at
    double nominalHz;  ///< what the record declares
    double rate;
    GridFit fit;
};

class Synchronised : public ::testing::TestWithParam<SynchronisedCase> {};

// The run's frequency (as measured) makes the window ten or twelve of the
// waveform's own cycles, whether the samples fall on the grid or not.
TEST_P(Synchronised, TheFifthHoldsToATenthOfAPercent) {
    const SynchronisedCase& c = GetParam();
    const std::vector<Tone> tones = {{c.recordHz, 230.0}, {5.0 * c.recordHz, 11.5}};
    const auto written = writeVoltages(tones, c.recordHz, c.rate, 1.0, c.nominalHz);
    recording::EstimateSettings settings;
    settings.frequencyHz = c.recordHz;
    const Collected collected = harmonicsOf(written->source, settings);
    ASSERT_GE(collected.windows.size(), 3u);
    for (const HarmonicWindow& window : collected.windows) {
        EXPECT_EQ(window.fit, c.fit);
        const IecSpectrum& s = window.iec[0];
        ASSERT_TRUE(s.subgroups[5]) << window.seconds;
        EXPECT_LT(std::abs(*s.subgroups[5] / 11.5 - 1.0), 1e-3) << window.seconds;
        EXPECT_LT(std::abs(*s.components[5] / 11.5 - 1.0), 1e-3) << window.seconds;
        EXPECT_LT(std::abs(*s.subgroups[1] / 230.0 - 1.0), 1e-3) << window.seconds;
        // Nothing leaks into the next harmonic.
        EXPECT_LT(*s.subgroups[6], 1e-3 * 11.5) << window.seconds;
    }
    const double cycles = c.nominalHz < 55.0 ? 10.0 : 12.0;
    EXPECT_NEAR(collected.windows[1].startSeconds - collected.windows[0].startSeconds,
                cycles / c.recordHz, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Frequencies, Synchronised,
    ::testing::Values(
        SynchronisedCase{"nominal_50_on_the_samples", 50.0, 50.0, 6400.0, GridFit::Direct},
        SynchronisedCase{"measured_49_9_interpolated", 49.9, 50.0, 6400.0, GridFit::Resampled},
        SynchronisedCase{"nominal_60_twelve_cycles", 60.0, 60.0, 7680.0, GridFit::Direct},
        SynchronisedCase{"measured_60_2_interpolated", 60.2, 60.0, 7680.0, GridFit::Resampled}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(IecHarmonics, NothingAboveWhatTheRateHolds) {
    // 1000 Hz: the samples hold to 500 Hz, so the subgroup of h needs
    // (10h + 1) × 5 Hz below it: up to the 9th.
    const auto written = writeVoltages({{50.0, 230.0}, {450.0, 5.0}}, 50.0, 1000.0, 0.6, 50.0);
    const Collected direct = harmonicsOf(written->source, {});
    ASSERT_FALSE(direct.windows.empty());
    const IecSpectrum& s = direct.windows[0].iec[0];
    EXPECT_EQ(s.highestHarmonic, 9);
    EXPECT_NEAR(*s.subgroups[9], 5.0, 1e-3);
    EXPECT_FALSE(s.subgroups[10]);
    EXPECT_FALSE(s.subgroups[kIecHighest]);
    // Y_isg,9 takes the bins of 460 to 490 Hz.
    EXPECT_EQ(s.highestInterharmonic, 9);
    EXPECT_FALSE(s.interharmonics[10]);
    // Interpolated, the band ends at 80 % of the samples' Nyquist frequency.
    recording::EstimateSettings off;
    off.frequencyHz = 49.9;
    const Collected resampled = harmonicsOf(written->source, off);
    ASSERT_FALSE(resampled.windows.empty());
    EXPECT_EQ(resampled.windows[0].fit, GridFit::Resampled);
    const double band = GridSampler::kPassBand * 500.0;
    const int highest = resampled.windows[0].iec[0].highestHarmonic;
    EXPECT_LT((10 * highest + 1) * 49.9 / 10, band);
    EXPECT_GE((10 * (highest + 1) + 1) * 49.9 / 10, band);
}

TEST(IecHarmonics, FifteenWindowsAggregateAsTheirRootMeanSquare) {
    // The fifth is off for the first five windows (1 s) and at 10 V for the
    // next ten: √(10/15 × 10²).
    std::vector<WaveformChannel> channels;
    for (const char* phase : {"A", "B", "C"}) {
        channels.push_back({{std::string("V") + phase, phase, "V"}, [](double t) {
                                const double fifth = t >= 1.0 ? 10.0 : 0.0;
                                return std::numbers::sqrt2 *
                                       (230.0 * std::cos(2 * std::numbers::pi * 50 * t) +
                                        fifth * std::cos(2 * std::numbers::pi * 250 * t));
                            }});
    }
    recording::testing::TempDir dir;
    auto record = recording::testing::waveformRecord(
        channels, recording::testing::evenTimes(3200.0, 3200 * 3 + 100),
        comtrade::DataFormat::Float32);
    recording::testing::WriterOptions options;
    options.format = comtrade::DataFormat::Float32;
    options.rates = {{3200.0, record.values.size()}};
    const comtrade::RecordSource source =
        comtrade::openRecord(recording::testing::writeRecord(dir.path(), "steps", record, options));
    HarmonicStreamSettings aggregate;
    aggregate.aggregate = true;
    const Collected collected = harmonicsOf(source, {}, aggregate);
    ASSERT_EQ(collected.windows.size(), 1u);
    const IecSpectrum& s = collected.windows[0].iec[0];
    EXPECT_NEAR(*s.subgroups[5], std::sqrt(10.0 / 15.0 * 100.0), 1e-3);
    EXPECT_NEAR(*s.subgroups[1], 230.0, 1e-3);
    EXPECT_NEAR(*s.thds, std::sqrt(10.0 / 15.0 * 100.0) / 230.0, 1e-6);
    EXPECT_NEAR(collected.windows[0].seconds - collected.windows[0].startSeconds, 3.0,
                1.0 / 3200.0 + 1e-9);
}

TEST(IecHarmonics, AWindowTouchingAMissingSampleHasNoFigures) {
    std::vector<WaveformChannel> channels;
    for (const char* phase : {"A", "B", "C"}) {
        channels.push_back({{std::string("V") + phase, phase, "V"}, [](double t) {
                                return std::abs(t - 0.3) < 1e-4
                                           ? std::numeric_limits<double>::quiet_NaN()
                                           : 325.0 * std::cos(2 * std::numbers::pi * 50 * t);
                            }});
    }
    recording::testing::TempDir dir;
    auto record = recording::testing::waveformRecord(
        channels, recording::testing::evenTimes(1000.0, 800), comtrade::DataFormat::Binary);
    recording::testing::WriterOptions options;
    options.format = comtrade::DataFormat::Binary;
    options.rates = {{1000.0, record.values.size()}};
    const comtrade::RecordSource source =
        comtrade::openRecord(recording::testing::writeRecord(dir.path(), "hole", record, options));
    const Collected collected = harmonicsOf(source, {});
    ASSERT_EQ(collected.windows.size(), 4u);
    EXPECT_FALSE(collected.windows[0].iec[0].missing);
    EXPECT_TRUE(collected.windows[1].iec[0].missing);
    EXPECT_FALSE(collected.windows[1].iec[0].subgroups[1]);
    EXPECT_FALSE(collected.windows[2].iec[0].missing);
}

// --- one cycle -------------------------------------------------------------

TEST(CycleHarmonics, BinsZeroToFifteenAndTheRatios) {
    const std::vector<Tone> tones = {
        {50.0, 100.0}, {100.0, 20.0, 30.0}, {250.0, 7.0, -45.0}, {750.0, 3.0}};
    std::vector<WaveformChannel> channels;
    for (const char* phase : {"A", "B", "C"}) {
        auto wave = recording::testing::tonesOf(tones);
        channels.push_back(
            {{std::string("I") + phase, phase, "A"}, [wave](double t) { return 12.0 + wave(t); }});
    }
    recording::testing::TempDir dir;
    auto record = recording::testing::waveformRecord(
        channels, recording::testing::evenTimes(4800.0, 960), comtrade::DataFormat::Float32);
    recording::testing::WriterOptions options;
    options.format = comtrade::DataFormat::Float32;
    options.rates = {{4800.0, record.values.size()}};
    const comtrade::RecordSource source =
        comtrade::openRecord(recording::testing::writeRecord(dir.path(), "cycle", record, options));
    HarmonicStreamSettings oneCycle;
    oneCycle.oneCycle = true;
    const Collected collected = harmonicsOf(source, {}, oneCycle);
    ASSERT_EQ(collected.windows.size(), 10u);
    const CycleHarmonics& h = collected.windows[3].cycle[0];
    EXPECT_EQ(h.highest, kCycleHighest);
    EXPECT_NEAR(*h.rms[0], 12.0, 1e-3);
    EXPECT_NEAR(*h.rms[1], 100.0, 1e-3);
    EXPECT_NEAR(*h.rms[2], 20.0, 1e-3);
    EXPECT_NEAR(*h.rms[5], 7.0, 1e-3);
    EXPECT_NEAR(*h.rms[15], 3.0, 1e-3);
    EXPECT_NEAR(*h.rms[3], 0.0, 1e-3);
    const HarmonicRatios ratios = harmonicRatios(h);
    EXPECT_NEAR(*ratios.second, 0.20, 1e-5);
    EXPECT_NEAR(*ratios.fifth, 0.07, 1e-5);

    // The ring's window at the same sample gives the same ratios.
    recording::SampleRing ring(1, 0.1);
    for (std::size_t i = 0; i < record.values.size(); ++i) {
        ring.push(static_cast<double>(i) / 4800.0, &record.values[i][0]);
    }
    const auto fromRing = cycleRatios(ring, 0, collected.windows[8].seconds, 50.0, 1e-9);
    ASSERT_TRUE(fromRing);
    EXPECT_NEAR(*fromRing->second, 0.20, 1e-5);
    EXPECT_NEAR(*fromRing->fifth, 0.07, 1e-5);
}

TEST(CycleHarmonics, AFewSamplesPerCycleHoldTheLowHarmonicsOnly) {
    // 12 samples per cycle: the bins up to the 5th, not the 6th (Nyquist).
    const auto written =
        writeVoltages({{50.0, 100.0}, {100.0, 30.0}, {250.0, 9.0}}, 50.0, 600.0, 0.2, 50.0);
    HarmonicStreamSettings oneCycle;
    oneCycle.oneCycle = true;
    const Collected collected = harmonicsOf(written->source, {}, oneCycle);
    ASSERT_FALSE(collected.windows.empty());
    const CycleHarmonics& h = collected.windows.back().cycle[0];
    EXPECT_EQ(h.highest, 5);
    EXPECT_NEAR(*h.rms[5], 9.0, 1e-3);
    EXPECT_FALSE(h.rms[6]);
    EXPECT_NEAR(*harmonicRatios(h).second, 0.3, 1e-5);
}

}  // namespace
}  // namespace trivane::analysis
