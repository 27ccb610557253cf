// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "comtrade/record_error.h"
#include "record_writer.h"
#include "recording/estimate_run.h"
#include "temp_dir.h"

// Records that do not run at their declared frequency, written from known
// sines: each window's frequency must be the one the samples run at, and
// each window's phasors those of the sines, within the bounds a phasor
// measurement for protection is held to.

namespace trivane::recording {
namespace {

using testing::DriftingTone;
using testing::TempDir;

std::complex<double> rectangular(const Phasor& p) {
    return std::polar(p.magnitude, p.angleDegrees * std::numbers::pi / 180.0);
}

// A record of the balanced voltages VA, VB, VC and the feeder currents IA,
// IB, IC the tests know, running as `tone` says, in a record that declares
// `declaredHz` and samples at `rate` for `seconds`.
std::string writeTones(const TempDir& dir, const DriftingTone& tone, double declaredHz, double rate,
                       double seconds = 1.0) {
    testing::WriterRecord record =
        testing::toneRecord(testing::balancedVoltagesAndCurrents(), tone,
                            testing::evenTimes(rate, static_cast<std::size_t>(seconds * rate)),
                            comtrade::DataFormat::Binary);
    testing::WriterOptions options;
    options.format = comtrade::DataFormat::Binary;
    options.frequency = declaredHz;
    options.rates = {{rate, record.values.size()}};
    return testing::writeRecord(dir.path(), "tones", record, options);
}

struct AccuracyCase {
    std::string name;
    PhasorFilter filter;
    double declaredHz;
    double rate;
    DriftingTone tone;
    /// The largest frequency error (Hz) against the truth at the middle of
    /// the window's cycle.
    double frequencyError;
    /// The largest total vector error of the six phasors (angles from VA),
    /// and IEC factor of the balanced voltages; negative: not held (a filter
    /// that does not reject the harmonic).
    double tve;
    double iecFactor;
};

void PrintTo(const AccuracyCase& c, std::ostream* os) {
    *os << c.name;
}

class OffNominalAccuracy : public ::testing::TestWithParam<AccuracyCase> {};

TEST_P(OffNominalAccuracy, EveryWindowMeasuresItsFrequencyAndHoldsThePhasors) {
    const AccuracyCase& c = GetParam();
    TempDir dir;
    const comtrade::RecordSource source =
        comtrade::openRecord(writeTones(dir, c.tone, c.declaredHz, c.rate));
    EstimateSettings settings;
    settings.filter = c.filter;
    const EstimateRun analysis(source, settings);
    const std::vector<testing::SineChannel> truth = testing::balancedVoltagesAndCurrents();
    double frequencyError = 0.0;
    double tve = 0.0;
    double iecFactor = 0.0;
    int windows = 0;
    analysis.run([&](const GroupWindow& w) {
        // The reading reaches three cycles back.
        if (w.seconds < 4.5 / c.tone.frequency) {
            return;
        }
        ASSERT_TRUE(w.values) << w.seconds;
        ASSERT_TRUE(w.frequency.hz) << w.seconds << " gap " << static_cast<int>(w.frequency.gap);
        EXPECT_EQ(analysis.groups()[w.frequency.group].name, "V");
        if (w.group == 0) {
            ++windows;
            const double middle = w.seconds - 0.5 / *w.frequency.hz;
            frequencyError =
                std::max(frequencyError, std::abs(*w.frequency.hz - c.tone.hzAt(middle)));
            const auto& components = w.values->figures.components;
            iecFactor =
                std::max(iecFactor, components.negative.magnitude / components.positive.magnitude);
        }
        for (std::size_t p = 0; p < 3; ++p) {
            const Phasor& want = truth[(w.group == 0 ? 0 : 3) + p].phasor;
            tve = std::max(tve, std::abs(rectangular(w.values->phases[p]) - rectangular(want)) /
                                    want.magnitude);
        }
    });
    EXPECT_GT(windows, 40);
    EXPECT_LE(frequencyError, c.frequencyError);
    if (c.tve >= 0.0) {
        EXPECT_LE(tve, c.tve);
    }
    if (c.iecFactor >= 0.0) {
        EXPECT_LE(iecFactor, c.iecFactor);
    }
}

DriftingTone steady(double hz) {
    DriftingTone tone;
    tone.frequency = hz;
    return tone;
}

DriftingTone ramp(double fromHz, double hzPerSecond) {
    DriftingTone tone = steady(fromHz);
    tone.rampHzPerSecond = hzPerSecond;
    return tone;
}

DriftingTone withHarmonic(double hz, int order) {
    DriftingTone tone = steady(hz);
    tone.harmonic = order;
    tone.harmonicShare = 0.1;
    return tone;
}

// The bounds a phasor measurement for protection is held to within 2 Hz of
// nominal: 5 mHz steady, 10 mHz on a 1 Hz/s ramp, a total vector error of
// 1 %; and an IEC factor under 0.1 % for a balanced set. A pure sine is held to twice the
// estimator's own bound, the reference channel's error and the phase's.
std::vector<AccuracyCase> accuracyCases() {
    struct Filter {
        PhasorFilter filter;
        const char* name;
    };
    std::vector<AccuracyCase> cases;
    for (const Filter f :
         {Filter{PhasorFilter::FullCycle, "full"}, Filter{PhasorFilter::HalfCycle, "half"},
          Filter{PhasorFilter::Cosine, "cosine"}}) {
        const auto add = [&](const std::string& name, double declared, double rate,
                             DriftingTone tone, double frequencyError, double tve, double iec) {
            cases.push_back({std::string(f.name) + "_" + name, f.filter, declared, rate, tone,
                             frequencyError, tve, iec});
        };
        add("48_hz_in_50", 50, 1000, steady(48), 0.005, 0.002, 0.001);
        add("52_hz_in_50", 50, 1000, steady(52), 0.005, 0.002, 0.001);
        add("50_5_hz_in_50", 50, 1000, steady(50.5), 0.005, 0.002, 0.001);
        add("58_hz_in_60", 60, 1920, steady(58), 0.005, 0.002, 0.001);
        add("61_hz_in_60", 60, 1920, steady(61), 0.005, 0.002, 0.001);
        add("62_hz_in_60", 60, 1920, steady(62), 0.005, 0.002, 0.001);
        add("ramp_up_1_hz_per_s_in_50", 50, 1000, ramp(49.5, 1.0), 0.010, 0.01, 0.001);
        add("ramp_down_1_hz_per_s_in_60", 60, 1920, ramp(60.5, -1.0), 0.010, 0.01, 0.001);
        // The half cycle rejects odd harmonics only.
        const double even = f.filter == PhasorFilter::HalfCycle ? -1.0 : 0.01;
        const double evenIec = f.filter == PhasorFilter::HalfCycle ? -1.0 : 0.001;
        add("10_percent_2nd_at_52_in_50", 50, 1000, withHarmonic(52, 2), 0.005, even, evenIec);
        add("10_percent_3rd_at_48_in_50", 50, 1000, withHarmonic(48, 3), 0.005, 0.01, 0.001);
        add("10_percent_5th_at_62_in_60", 60, 1920, withHarmonic(62, 5), 0.005, 0.01, 0.001);
        add("10_percent_7th_at_52_in_50", 50, 1000, withHarmonic(52, 7), 0.005, 0.01, 0.002);
        add("60_hz_in_a_record_declaring_50", 50, 1000, steady(60), 0.005, 0.002, 0.001);
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, OffNominalAccuracy, ::testing::ValuesIn(accuracyCases()),
                         [](const auto& row) { return row.param.name; });

// What a record as a whole is measured at, and what the run does with it.
class RecordFrequency : public ::testing::Test {
protected:
    EstimateRun analysed(const std::string& path, std::optional<double> given = std::nullopt) {
        source_ = comtrade::openRecord(path);
        EstimateSettings settings;
        settings.frequencyHz = given;
        return EstimateRun(source_, settings);
    }

    static std::vector<GroupWindow> windowsOf(const EstimateRun& analysis) {
        std::vector<GroupWindow> windows;
        analysis.run([&](const GroupWindow& w) { windows.push_back(w); });
        return windows;
    }

    TempDir dir_;
    comtrade::RecordSource source_;
};

TEST_F(RecordFrequency, ASixtyHertzRecordThatDeclaresFiftyIsEstimatedAtSixty) {
    const EstimateRun analysis = analysed(writeTones(dir_, steady(60.0), 50.0, 1000.0));
    const FrequencyChoice& f = analysis.frequency();
    ASSERT_TRUE(f.measuredHz);
    EXPECT_NEAR(*f.measuredHz, 60.0, 1e-4);
    EXPECT_EQ(f.usedHz, *f.measuredHz);
    EXPECT_EQ(f.channel, "V");
    EXPECT_TRUE(f.follows);
    ASSERT_EQ(analysis.warnings().size(), 1U);
    EXPECT_EQ(analysis.warnings()[0],
              "the signals run at 60.000 Hz (group V), not at the declared 50 Hz: each window is "
              "estimated at the frequency measured in it (frequency tracking), and at 60.000 Hz "
              "where none is measured");
    for (const GroupWindow& w : windowsOf(analysis)) {
        ASSERT_TRUE(w.values) << w.seconds;
        EXPECT_NEAR(w.estimatedHz, 60.0, 1e-4) << w.seconds;
        // Balanced voltages read balanced: no unbalance made of a wrong window.
        if (w.group == 0) {
            EXPECT_LT(*w.values->figures.components.voltageUnbalance, 1e-3) << w.seconds;
        }
    }
}

TEST_F(RecordFrequency, AFrequencyGivenFixesEveryWindowAndTheMeasuredOneIsStillReported) {
    const EstimateRun analysis = analysed(writeTones(dir_, steady(60.0), 50.0, 1000.0), 50.0);
    const FrequencyChoice& f = analysis.frequency();
    ASSERT_TRUE(f.measuredHz);
    EXPECT_NEAR(*f.measuredHz, 60.0, 1e-4);
    EXPECT_EQ(f.usedHz, 50.0);
    EXPECT_FALSE(f.follows);
    ASSERT_EQ(analysis.warnings().size(), 1U);
    EXPECT_EQ(analysis.warnings()[0],
              "the signals run at 60.000 Hz (group V), not at the 50 Hz given: the windows are "
              "estimated at the frequency given, as asked");
    int measured = 0;
    for (const GroupWindow& w : windowsOf(analysis)) {
        EXPECT_EQ(w.estimatedHz, 50.0) << w.seconds;
        measured += w.frequency.hz ? 1 : 0;
    }
    EXPECT_GT(measured, 0) << "each window still reads its frequency";
}

TEST_F(RecordFrequency, ARecordAtItsDeclaredFrequencyIsEstimatedAtItExactly) {
    const EstimateRun analysis = analysed(writeTones(dir_, steady(50.04), 50.0, 1000.0));
    const FrequencyChoice& f = analysis.frequency();
    ASSERT_TRUE(f.measuredHz);
    EXPECT_NEAR(*f.measuredHz, 50.04, 1e-4);
    EXPECT_EQ(f.usedHz, 50.0);
    EXPECT_TRUE(analysis.warnings().empty());
    for (const GroupWindow& w : windowsOf(analysis)) {
        EXPECT_EQ(w.estimatedHz, 50.0) << w.seconds;
    }
}

// A voltage that completes a cycle every 7.7 samples of a declared 600 Hz:
// 78 Hz, where 50 Hz is declared. Either the rate or the frequency is wrong,
// and no window at either would be right.
std::string contradictoryRecord(const TempDir& dir) {
    DriftingTone decaying = steady(600.0 / 7.7);
    decaying.decaySeconds = 0.5;
    return writeTones(dir, decaying, 50.0, 600.0);
}

TEST_F(RecordFrequency, ARateAndAFrequencyThatCannotBothBeRightAreRefused) {
    const std::string path = contradictoryRecord(dir_);
    try {
        const EstimateRun analysis = analysed(path);
        FAIL() << "estimated at " << analysis.frequencyHz() << " Hz";
    } catch (const comtrade::RecordError& error) {
        EXPECT_EQ(std::string(error.what()),
                  path +
                      ": group V completes a cycle every 7.7 samples: 77.9 Hz at the declared "
                      "rate of 600 Hz, where the record declares 50 Hz: the rate and the "
                      "frequency it declares cannot both be right, so no phasor is estimated "
                      "unless a frequency is given");
    }
    const EstimateRun given = analysed(path, 50.0);
    ASSERT_TRUE(given.frequency().measuredHz);
    EXPECT_NEAR(*given.frequency().measuredHz, 600.0 / 7.7, 0.05);
    EXPECT_EQ(given.frequencyHz(), 50.0);
}

struct NoiseCase {
    const char* name;
    comtrade::DataFormat format;
    const char* why;
};

class NoiseFrequency : public RecordFrequency, public ::testing::WithParamInterface<NoiseCase> {};

// Noise of 0.06 V on a voltage group: in integers of 1 mV it is too few
// steps to resolve a few millihertz; in floats, which have no step, its positive
// sequence over a cycle is far below the peaks it reaches.
TEST_P(NoiseFrequency, HasNoFrequencyAndTheWarningSaysWhy) {
    const NoiseCase& c = GetParam();
    testing::WriterRecord record;
    for (const char* phase : {"A", "B", "C"}) {
        record.analog.push_back({std::string("V") + phase, phase, "V",
                                 c.format == comtrade::DataFormat::Float32 ? 1.0 : 0.001});
    }
    std::uint32_t seed = 7;
    for (std::size_t n = 0; n < 400; ++n) {
        std::vector<double> sample;
        for (int p = 0; p < 3; ++p) {
            seed = seed * 1664525U + 1013904223U;
            sample.push_back(0.06 * (static_cast<double>(seed >> 8) / 8388608.0 - 1.0));
        }
        record.values.push_back(std::move(sample));
        record.statusValues.emplace_back();
        record.timestamps.push_back(static_cast<std::int64_t>(n * 500));
    }
    testing::WriterOptions options;
    options.format = c.format;
    options.rates = {{2000.0, record.values.size()}};
    const EstimateRun analysis =
        analysed(testing::writeRecord(dir_.path(), "noise", record, options));
    EXPECT_FALSE(analysis.frequency().measuredHz);
    EXPECT_EQ(analysis.frequency().channel, "");
    ASSERT_EQ(analysis.warnings().size(), 1U);
    EXPECT_EQ(analysis.warnings()[0],
              std::string("the frequency is not measured in the first 0.1995 s: ") + c.why +
                  "; the windows are estimated at the declared 50 Hz");
    for (const GroupWindow& w : windowsOf(analysis)) {
        EXPECT_FALSE(w.frequency.hz) << w.seconds << ": " << *w.frequency.hz;
        EXPECT_EQ(w.estimatedHz, 50.0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, NoiseFrequency,
    ::testing::Values(NoiseCase{"too_few_steps", comtrade::DataFormat::Binary32,
                                "no group has a positive sequence strong enough to measure"},
                      NoiseCase{"floats", comtrade::DataFormat::Float32,
                                "no group has a positive sequence strong enough to measure"}),
    [](const auto& row) { return std::string(row.param.name); });

// A voltage sag at 0.1 s: the windows whose three cycles hold it have no
// frequency, and say why; those before and after it have one.
TEST_F(RecordFrequency, NoFrequencyIsReadAcrossAnEventsOnset) {
    testing::WaveScenario scenario;
    scenario.frequency = 50.0;
    scenario.rate = 1000.0;
    scenario.seconds = 0.4;
    scenario.stretches = {{0.0, false}, {0.1, true}};
    scenario.groups = {{"",
                        true,
                        {{{{63.5, 0.0}, {63.5, -120.0}, {63.5, 120.0}}},
                         {{{20.0, -10.0}, {60.0, -122.0}, {62.0, 118.0}}}}},
                       {"",
                        false,
                        {{{{1.0, -30.0}, {1.0, -150.0}, {1.0, 90.0}}},
                         {{{12.0, -80.0}, {1.5, -160.0}, {1.2, 95.0}}}}}};
    testing::WriterRecord record = testing::waveRecord(scenario, comtrade::DataFormat::Binary32);
    testing::WriterOptions options;
    options.rates = {{scenario.rate, record.values.size()}};
    const EstimateRun analysis =
        analysed(testing::writeRecord(dir_.path(), "sag", record, options));
    int unsteady = 0;
    for (const GroupWindow& w : windowsOf(analysis)) {
        if (w.group != 0 || w.seconds < 0.06) {
            continue;
        }
        // Three cycles of 20 samples: the window ending at 0.159 s is the
        // first to start at the sag's first sample.
        const bool spansTheOnset = w.seconds > 0.0995 && w.seconds < 0.1585;
        EXPECT_EQ(w.frequency.hz.has_value(), !spansTheOnset) << w.seconds;
        if (w.frequency.hz) {
            EXPECT_NEAR(*w.frequency.hz, 50.0, 1e-4) << w.seconds;
        } else {
            EXPECT_EQ(w.frequency.gap, FrequencyGap::Unsteady) << w.seconds;
            ++unsteady;
        }
    }
    EXPECT_GT(unsteady, 0);
}

// The voltages dead (a blown fuse on all three): the currents give the
// frequency.
TEST_F(RecordFrequency, WhereTheVoltagesAreDeadTheCurrentsAreMeasured) {
    std::vector<testing::SineChannel> channels = testing::balancedVoltagesAndCurrents();
    for (std::size_t p = 0; p < 3; ++p) {
        channels[p].phasor.magnitude = 0.0;
    }
    testing::WriterRecord record = testing::toneRecord(
        channels, steady(49.5), testing::evenTimes(1000.0, 500), comtrade::DataFormat::Binary);
    testing::WriterOptions options;
    options.format = comtrade::DataFormat::Binary;
    options.rates = {{1000.0, record.values.size()}};
    const EstimateRun analysis =
        analysed(testing::writeRecord(dir_.path(), "fuse", record, options));
    ASSERT_TRUE(analysis.frequency().measuredHz);
    EXPECT_NEAR(*analysis.frequency().measuredHz, 49.5, 1e-3);
    EXPECT_EQ(analysis.frequency().channel, "I");
}

}  // namespace
}  // namespace trivane::recording
