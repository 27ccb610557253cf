// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <tuple>

#include "comtrade/record_error.h"
#include "record_writer.h"
#include "recording/estimate_run.h"
#include "temp_dir.h"

// Known phasors in, the same phasors out: each record is written from phasors
// the test chose, and each steady-state window must give them back.

namespace trivane::recording {
namespace {

using testing::FaultScenario;
using testing::TempDir;

std::complex<double> rectangular(const Phasor& p) {
    return std::polar(p.magnitude, p.angleDegrees * std::numbers::pi / 180.0);
}

// Relative error of a phasor: |estimate − truth| / |truth|.
double relativeError(const Phasor& estimate, const Phasor& truth) {
    return std::abs(rectangular(estimate) - rectangular(truth)) / truth.magnitude;
}

Phasor relativeTo(const Phasor& p, const Phasor& reference) {
    return {p.magnitude, p.angleDegrees - reference.angleDegrees};
}

std::vector<GroupWindow> analyse(const std::string& path, const EstimateSettings& settings,
                                 std::vector<ChannelGroup>* groups = nullptr) {
    const comtrade::RecordSource source = comtrade::openRecord(path);
    const EstimateRun analysis(source, settings);
    if (groups != nullptr) {
        *groups = analysis.groups();
    }
    std::vector<GroupWindow> windows;
    analysis.run([&](const GroupWindow& w) { windows.push_back(w); });
    return windows;
}

struct SteadyStateCase {
    const char* name;
    PhasorFilter filter;
    double frequency;
    double rate;
};

class SteadyState : public ::testing::TestWithParam<SteadyStateCase> {};

TEST_P(SteadyState, RecoversTheKnownPhasorsBeforeAndAfterTheFault) {
    const SteadyStateCase& c = GetParam();
    FaultScenario scenario;
    scenario.frequency = c.frequency;
    scenario.rate = c.rate;
    auto record = testing::faultRecord(scenario, comtrade::DataFormat::Binary32);
    testing::WriterOptions options;
    options.frequency = c.frequency;
    options.rates = {{c.rate, record.values.size()}};
    TempDir dir;
    const std::string path = testing::writeRecord(dir.path(), "fault", record, options);

    EstimateSettings settings;
    settings.filter = c.filter;
    std::vector<ChannelGroup> groups;
    const auto windows = analyse(path, settings, &groups);
    ASSERT_EQ(groups.size(), 2U);
    ASSERT_EQ(groups[0].name, "V");
    ASSERT_EQ(groups[1].name, "I");

    // Steady: windows wholly before the fault, and those after twenty time
    // constants of the offset have passed.
    const double cycle = 1.0 / c.frequency;
    const double settled = scenario.faultAt + 20 * scenario.dcTauSeconds + 1.5 * cycle;
    int checked = 0;
    for (const GroupWindow& w : windows) {
        const bool before = w.seconds < scenario.faultAt - 1.0 / c.rate;
        if (!before && w.seconds < settled) {
            continue;
        }
        ASSERT_TRUE(w.values.has_value()) << w.seconds;
        const auto& truth = w.group == 0
                                ? scenario.voltage
                                : (before ? scenario.currentBefore : scenario.currentAfter);
        for (int p = 0; p < 3; ++p) {
            EXPECT_LT(relativeError(w.values->phases[p], relativeTo(truth[p], scenario.voltage[0])),
                      1e-6)
                << "t=" << w.seconds << " group " << w.group << " phase " << p;
        }
        ++checked;
    }
    EXPECT_GT(checked, 20);
}

INSTANTIATE_TEST_SUITE_P(
    Filters, SteadyState,
    ::testing::Values(
        SteadyStateCase{"full_cycle_20_per_cycle", PhasorFilter::FullCycle, 50, 1000},
        SteadyStateCase{"half_cycle_20_per_cycle", PhasorFilter::HalfCycle, 50, 1000},
        SteadyStateCase{"cosine_20_per_cycle", PhasorFilter::Cosine, 50, 1000},
        SteadyStateCase{"full_cycle_7678_48_hz_at_60", PhasorFilter::FullCycle, 60, 7678.48},
        SteadyStateCase{"half_cycle_7678_48_hz_at_60", PhasorFilter::HalfCycle, 60, 7678.48},
        SteadyStateCase{"cosine_7678_48_hz_at_60", PhasorFilter::Cosine, 60, 7678.48}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(Estimation, SequenceComponentsOfTheFaultFollowTheEngine) {
    FaultScenario scenario;
    auto record = testing::faultRecord(scenario, comtrade::DataFormat::Float32);
    testing::WriterOptions options;
    options.format = comtrade::DataFormat::Float32;
    options.rates = {{scenario.rate, record.values.size()}};
    TempDir dir;
    const auto windows =
        analyse(testing::writeRecord(dir.path(), "fault", record, options), EstimateSettings{});
    const GroupWindow& last = windows.back();
    ASSERT_EQ(last.group, 1U);
    ASSERT_TRUE(last.values);
    const auto& a = scenario.currentAfter;
    const SequenceComponents expected = decompose(a[0], a[1], a[2]);
    const SequenceComponents& got = last.values->figures.components;
    // FLOAT32 keeps about 7 digits.
    EXPECT_NEAR(got.positive.magnitude, expected.positive.magnitude, 1e-5);
    EXPECT_NEAR(got.negative.magnitude, expected.negative.magnitude, 1e-5);
    EXPECT_NEAR(got.zero.magnitude, expected.zero.magnitude, 1e-5);
    EXPECT_NEAR(*got.voltageUnbalance, expected.negative.magnitude / expected.positive.magnitude,
                1e-5);
    EXPECT_NEAR(*got.zeroToPositive, expected.zero.magnitude / expected.positive.magnitude, 1e-5);
}

// A gap: one missing IA sample makes every window that holds it a gap, and
// no other.
TEST(Estimation, WindowsTouchingMissingDataAreGaps) {
    FaultScenario scenario;
    scenario.faultAt = 1.0;  // no fault within the record
    auto record = testing::faultRecord(scenario, comtrade::DataFormat::Binary32);
    const std::size_t missing = 200;  // t = 0.2 s
    record.values[missing][3] = std::nan("");
    testing::WriterOptions options;
    options.rates = {{scenario.rate, record.values.size()}};
    TempDir dir;
    EstimateSettings settings;
    settings.step = {WindowStep::Kind::Samples, 1};
    const auto windows =
        analyse(testing::writeRecord(dir.path(), "gap", record, options), settings);
    const double missingAt = static_cast<double>(missing) / scenario.rate;
    const double window = 0.02 - 1.0 / scenario.rate;  // first sample to last
    int gaps = 0;
    for (const GroupWindow& w : windows) {
        const bool holdsIt =
            w.seconds >= missingAt - 1e-9 && w.seconds - window <= missingAt + 1e-9;
        if (w.group == 1) {
            EXPECT_EQ(!w.values.has_value(), holdsIt) << w.seconds;
            gaps += holdsIt ? 1 : 0;
        } else {
            EXPECT_TRUE(w.values.has_value()) << "voltages hold no missing sample";
        }
    }
    EXPECT_EQ(gaps, 20);
}

TEST(Estimation, RotationAcbTakesTheRecordsOwnSequenceAsPositive) {
    FaultScenario scenario;
    scenario.faultAt = 1.0;
    // An acb system: B leads A by 120 degrees.
    scenario.voltage = {{{100.0, 0.0}, {100.0, 120.0}, {100.0, -120.0}}};
    scenario.currentBefore = {{{5.0, -20.0}, {5.0, 100.0}, {5.0, -140.0}}};
    auto record = testing::faultRecord(scenario, comtrade::DataFormat::Binary32);
    testing::WriterOptions options;
    options.rates = {{scenario.rate, record.values.size()}};
    TempDir dir;
    const std::string path = testing::writeRecord(dir.path(), "acb", record, options);
    EstimateSettings settings;
    const auto abc = analyse(path, settings);
    settings.rotation = PhaseRotation::ACB;
    const auto acb = analyse(path, settings);
    const WindowValues& asAbc = *abc.back().values;
    const WindowValues& asAcb = *acb.back().values;
    EXPECT_NEAR(asAbc.figures.components.negative.magnitude, 5.0, 1e-6);
    EXPECT_EQ(asAbc.figures.components.positive.magnitude, 0.0);
    EXPECT_NEAR(asAcb.figures.components.positive.magnitude, 5.0, 1e-6);
    EXPECT_EQ(asAcb.figures.components.negative.magnitude, 0.0);
    EXPECT_NEAR(asAcb.figures.components.positive.angleDegrees, -20.0, 1e-5);
}

// The engine's absolute 0.005 band would erase a whole kA-scaled current;
// here only what is below 1e-9 of the largest phase is zero.
TEST(Estimation, ZeroRuleIsRelativeToTheLargestPhase) {
    const WindowValues small =
        componentsOf({{{0.002, 0.0}, {0.002, -120.0}, {0.002, 120.0}}}, PhaseRotation::ABC);
    EXPECT_NEAR(small.figures.components.positive.magnitude, 0.002, 1e-15);
    EXPECT_EQ(small.figures.components.negative.magnitude, 0.0);
    EXPECT_EQ(small.figures.components.zero.magnitude, 0.0);
    EXPECT_EQ(small.figures.components.unbalance, 0.0);

    // A real negative sequence of 1e-8 of the phases survives; 1e-10 does not.
    const auto withNegative = [](double share) {
        return componentsOf({{{1.0 + share, 0.0}, {1.0, -120.0}, {1.0, 120.0}}},
                            PhaseRotation::ABC);
    };
    EXPECT_NEAR(withNegative(3e-8).figures.components.negative.magnitude, 1e-8, 1e-12);
    EXPECT_EQ(withNegative(3e-10).figures.components.negative.magnitude, 0.0);

    // Phases so small that scaling them to the engine's band overflows are
    // no signal, not an arithmetic fault that would end the whole run.
    const WindowValues tiny =
        componentsOf({{{1e-310, 0.0}, {1e-310, -120.0}, {1e-310, 120.0}}}, PhaseRotation::ABC);
    EXPECT_EQ(tiny.figures.components.positive.magnitude, 0.0);
    EXPECT_FALSE(tiny.figures.components.unbalance.has_value());

    const WindowValues none = componentsOf({}, PhaseRotation::ABC);
    EXPECT_FALSE(none.figures.components.unbalance.has_value());
    EXPECT_FALSE(none.figures.components.voltageUnbalance.has_value());
}

struct ReferenceCase {
    const char* name;
    bool withVoltages;
    std::optional<std::string> reference;
    double referenceAngle;  ///< the reference channel's true angle
};

class ReferenceRule : public ::testing::TestWithParam<ReferenceCase> {};

// Angles are measured from one channel and stay put from window to window,
// although the window start moves by a non-whole number of cycles.
TEST_P(ReferenceRule, AnglesAreFromTheReferenceChannel) {
    const ReferenceCase& c = GetParam();
    FaultScenario scenario;
    scenario.faultAt = 1.0;
    scenario.rate = 1000.0;
    scenario.voltage = {{{100.0, 17.0}, {100.0, -103.0}, {100.0, 137.0}}};
    auto record = testing::faultRecord(scenario, comtrade::DataFormat::Binary32);
    if (!c.withVoltages) {
        record.analog.erase(record.analog.begin(), record.analog.begin() + 3);
        for (auto& sample : record.values) {
            sample.erase(sample.begin(), sample.begin() + 3);
        }
    }
    testing::WriterOptions options;
    options.rates = {{scenario.rate, record.values.size()}};
    TempDir dir;
    EstimateSettings settings;
    settings.reference = c.reference;
    settings.step = {WindowStep::Kind::Samples, 7};
    const auto windows =
        analyse(testing::writeRecord(dir.path(), "ref", record, options), settings);
    for (const GroupWindow& w : windows) {
        if (w.group != (c.withVoltages ? 1U : 0U)) {
            continue;
        }
        ASSERT_TRUE(w.values);
        EXPECT_LT(relativeError(w.values->phases[0],
                                {1.0, scenario.currentBefore[0].angleDegrees - c.referenceAngle}),
                  1e-6)
            << w.seconds;
    }
}

INSTANTIATE_TEST_SUITE_P(Rule, ReferenceRule,
                         ::testing::Values(ReferenceCase{"voltage_phase_a_by_default", true,
                                                         std::nullopt, 17.0},
                                           ReferenceCase{"first_group_phase_a_without_voltages",
                                                         false, std::nullopt, -30.0},
                                           ReferenceCase{"named_channel", true, "IB", -150.0}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(Estimation, NoFrequencyAnywhereIsAnError) {
    const comtrade::RecordSource source =
        comtrade::openRecord(std::string(TRIVANE_SAMPLE_RECORDS) + "/sample_float32.cff");
    EstimateSettings settings;
    settings.currents = {"test/out1", "test/out1", "test/out1"};
    EXPECT_THROW(EstimateRun(source, settings), comtrade::RecordError);
    settings.frequencyHz = 10.0;
    const EstimateRun analysis(source, settings);
    int windows = 0;
    analysis.run([&](const GroupWindow&) { ++windows; });
    EXPECT_GT(windows, 0);
}

}  // namespace
}  // namespace trivane::recording

namespace trivane::recording {
namespace {

// What the current group's windows must be over a span of window ends.
struct Span {
    enum class Kind { Truth, NoSignal, Gap };
    Kind kind = Kind::Truth;
    double from = 0.0;
    double to = 1e9;
    GapReason gap = GapReason::None;
    /// Truth: the channel the angles are measured from, and its angle.
    std::string reference = "IA";
    double referenceAngle = 0.0;
};

using testing::Scene;

struct SceneCase {
    const char* name;
    Scene scene;
    bool rmsScaled = false;  ///< the analysis is told the peaks read RMS
    std::vector<Span> spans;
};

void PrintTo(const SceneCase& c, std::ostream* os) {
    *os << c.name;
}

class KnownCurrents : public ::testing::TestWithParam<SceneCase> {};

TEST_P(KnownCurrents, GiveTheirTruthOrSayWhyNot) {
    const SceneCase& c = GetParam();
    TempDir dir;
    const comtrade::RecordSource source =
        comtrade::openRecord(testing::writeScene(dir.path(), c.scene));
    EstimateSettings settings;
    settings.rmsScaled = c.rmsScaled;
    const EstimateRun analysis(source, settings);
    const std::size_t current = analysis.groups().size() - 1;
    ASSERT_EQ(analysis.groups()[current].name, "I");
    std::vector<GroupWindow> windows;
    analysis.run([&](const GroupWindow& w) {
        if (w.group == current) {
            windows.push_back(w);
        }
    });
    const auto truth = testing::unbalancedCurrents();
    std::vector<int> seen(c.spans.size(), 0);
    for (const GroupWindow& w : windows) {
        for (std::size_t k = 0; k < c.spans.size(); ++k) {
            const Span& span = c.spans[k];
            if (w.seconds < span.from || w.seconds > span.to) {
                continue;
            }
            ++seen[k];
            switch (span.kind) {
                case Span::Kind::Gap:
                    EXPECT_FALSE(w.values) << w.seconds;
                    EXPECT_EQ(w.gap, span.gap) << w.seconds;
                    break;
                case Span::Kind::NoSignal:
                    ASSERT_TRUE(w.values) << w.seconds;
                    EXPECT_TRUE(w.values->noSignal) << w.seconds;
                    EXPECT_FALSE(w.values->figures.components.unbalance) << w.seconds;
                    EXPECT_FALSE(w.values->figures.phaseVoltageUnbalance) << w.seconds;
                    EXPECT_FALSE(w.values->figures.components.zeroToPositive) << w.seconds;
                    EXPECT_LT(w.values->phases[0].magnitude, c.scene.noise + 1e-9) << w.seconds;
                    break;
                case Span::Kind::Truth: {
                    ASSERT_TRUE(w.values) << w.seconds;
                    EXPECT_FALSE(w.values->noSignal) << w.seconds;
                    EXPECT_EQ(source.config.analog[w.reference].name, span.reference) << w.seconds;
                    const double largest = 100.0 * c.scene.amperes;
                    for (std::size_t p = 0; p < 3; ++p) {
                        const Phasor expected{truth[p].phasor.magnitude * c.scene.amperes,
                                              truth[p].phasor.angleDegrees - span.referenceAngle};
                        EXPECT_LT(
                            std::abs(rectangular(w.values->phases[p]) - rectangular(expected)),
                            1e-4 * largest)
                            << w.seconds << " phase " << p << ": " << w.values->phases[p].magnitude
                            << "@" << w.values->phases[p].angleDegrees;
                    }
                    const auto& components = w.values->figures.components;
                    EXPECT_NEAR(components.positive.magnitude, 250.0 / 3 * c.scene.amperes,
                                1e-4 * largest);
                    EXPECT_NEAR(components.negative.magnitude, 50.0 / 3 * c.scene.amperes,
                                1e-4 * largest);
                    ASSERT_TRUE(components.unbalance);
                    EXPECT_NEAR(*components.unbalance, 0.2, 1e-4) << w.seconds;
                    break;
                }
            }
        }
    }
    for (std::size_t k = 0; k < c.spans.size(); ++k) {
        EXPECT_GT(seen[k], 0) << "no window in span " << k;
    }
}

Scene scene(void (*change)(Scene&)) {
    Scene s;
    change(s);
    return s;
}

using Kind = Span::Kind;

INSTANTIATE_TEST_SUITE_P(
    Records, KnownCurrents,
    ::testing::Values(
        SceneCase{"as_recorded", Scene{}, false, {{Kind::Truth}}},
        SceneCase{"channel_sampled_late_by_its_skew",
                  scene([](Scene& s) { s.ibLateSeconds = 1e-3; }),
                  false,
                  {{Kind::Truth}}},
        SceneCase{"skew_of_32_microseconds",
                  scene([](Scene& s) { s.ibLateSeconds = 32e-6; }),
                  false,
                  {{Kind::Truth}}},
        SceneCase{"later_section_too_slow_to_estimate",
                  scene([](Scene& s) {
                      s.sections = {{1920.0, 64}, {120.0, 100}};
                  }),
                  false,
                  {{Kind::Truth, 0.0, 64.0 / 1920 + 1e-9},
                   {Kind::Gap, 64.0 / 1920 + 1.0 / 240, 1e9, GapReason::TooFewSamples}}},
        SceneCase{"timestamps_repeat_within_a_millisecond",
                  scene([](Scene& s) {
                      s.rate = 3840.0;
                      s.timestamped = true;
                      s.stampSeconds = 1e-3;
                  }),
                  false,
                  {{Kind::Gap, 0.0, 1e9, GapReason::SharedInstant}}},
        SceneCase{"opened_line_keeps_an_offset",
                  scene([](Scene& s) { s.openAt = 0.1; }),
                  false,
                  {{Kind::Truth, 0.0, 0.1 - 1e-9}, {Kind::NoSignal, 0.1 + 1.0 / 60, 1e9}}},
        SceneCase{"noise_on_an_opened_line_after_a_2500_a_fault",
                  scene([](Scene& s) {
                      s.amperes = 25.0;
                      s.openAt = 0.1;
                      s.noise = 0.8;
                  }),
                  false,
                  {{Kind::Truth, 0.0, 0.1 - 1e-9}, {Kind::NoSignal, 0.1 + 1.0 / 60, 1e9}}},
        SceneCase{"noise_in_floats_where_no_step_tells",
                  scene([](Scene& s) {
                      s.format = comtrade::DataFormat::Float32;
                      s.amperes = 25.0;
                      s.openAt = 0.1;
                      s.noise = 0.8;
                  }),
                  false,
                  {{Kind::Truth, 0.0, 0.1 - 1e-9}, {Kind::NoSignal, 0.1 + 1.0 / 60, 1e9}}},
        SceneCase{"peaks_read_rms",
                  scene([](Scene& s) { s.peaksReadRms = true; }),
                  true,
                  {{Kind::Truth}}},
        SceneCase{"reference_voltage_dead",
                  scene([](Scene& s) {
                      s.voltages = true;
                      s.deadVa = true;
                  }),
                  false,
                  {{Kind::Truth, 0.0, 1e9, GapReason::None, "VB", -120.0}}}),
    [](const auto& row) { return std::string(row.param.name); });

// A record timed by its timestamps alone is held to the samples per cycle a
// rated one is.
TEST(KnownCurrents, TooSlowTimestampsAreRefusedAsATooSlowRateIs) {
    TempDir dir;
    Scene slow;
    slow.timestamped = true;
    slow.rate = 100.0;  // 10 ms apart
    slow.seconds = 1.0;
    const comtrade::RecordSource source =
        comtrade::openRecord(testing::writeScene(dir.path(), slow));
    try {
        const EstimateRun analysis(source, EstimateSettings{});
        FAIL() << "estimated";
    } catch (const comtrade::RecordError& error) {
        EXPECT_EQ(std::string(error.what()),
                  source.configFile +
                      ": 1.66667 samples per cycle at 60 Hz (from the timestamps): phasors need "
                      "between 4 and 1048576");
    }
}

// The accuracy bound: every window a filter gives is within 0.1 % (vector
// error, of the largest phase) of the sines the record holds, or it is a gap
// that says there are too few samples per cycle. Below 13.5 samples per
// cycle only whole numbers that the filter fits are estimated.
struct BoundCase {
    PhasorFilter filter;
    double samplesPerCycle;
    bool estimated;  ///< whether the windows are estimated or gaps
};

void PrintTo(const BoundCase& c, std::ostream* os) {
    *os << static_cast<int>(c.filter) << "@" << c.samplesPerCycle;
}

class AccuracyBound : public ::testing::TestWithParam<BoundCase> {};

TEST_P(AccuracyBound, HoldsOrTheWindowIsAGap) {
    const BoundCase& c = GetParam();
    Scene pure;
    pure.format = comtrade::DataFormat::Float32;
    pure.rate = c.samplesPerCycle * testing::kSceneFrequency;
    pure.seconds = 0.3;
    TempDir dir;
    const comtrade::RecordSource source =
        comtrade::openRecord(testing::writeScene(dir.path(), pure));
    EstimateSettings settings;
    settings.filter = c.filter;
    settings.step = {WindowStep::Kind::Samples, 1};
    const EstimateRun analysis(source, settings);
    const auto truth = testing::unbalancedCurrents();
    int estimated = 0;
    int gaps = 0;
    double worst = 0.0;
    analysis.run([&](const GroupWindow& w) {
        if (!w.values) {
            ++gaps;
            EXPECT_EQ(w.gap, GapReason::TooFewSamples) << w.seconds;
            EXPECT_NEAR(w.samplesPerCycle, c.samplesPerCycle, 1e-6) << w.seconds;
            return;
        }
        ++estimated;
        for (std::size_t p = 0; p < 3; ++p) {
            worst = std::max(
                worst,
                std::abs(rectangular(w.values->phases[p]) - rectangular(truth[p].phasor)) / 100.0);
        }
    });
    // The record holds 18 cycles: windows at every sample of the last 16.
    const int windows = static_cast<int>(16 * c.samplesPerCycle);
    if (c.estimated) {
        EXPECT_GE(estimated, windows);
        EXPECT_EQ(gaps, 0);
        EXPECT_LE(worst, PhasorEstimator::kAccuracyBound);
    } else {
        EXPECT_EQ(estimated, 0) << "worst error " << worst * 100 << " %";
        EXPECT_GE(gaps, windows);
    }
}

std::vector<BoundCase> boundCases() {
    std::vector<BoundCase> cases;
    for (const PhasorFilter filter :
         {PhasorFilter::FullCycle, PhasorFilter::HalfCycle, PhasorFilter::Cosine}) {
        for (const double perCycle : {4.0, 4.5, 5.0, 5.5, 6.0, 7.5, 8.0, 9.6, 10.0, 12.0, 12.2,
                                      13.0, 13.5, 14.2, 16.6667}) {
            const double whole = std::round(perCycle);
            const bool fits = perCycle == whole &&
                              (filter == PhasorFilter::FullCycle ||
                               (filter == PhasorFilter::HalfCycle && std::fmod(whole, 2) == 0) ||
                               std::fmod(whole, 4) == 0);
            cases.push_back({filter, perCycle,
                             fits || perCycle >= PhasorEstimator::kInterpolatedSamplesPerCycle});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(FiltersAndRates, AccuracyBound, ::testing::ValuesIn(boundCases()));

}  // namespace
}  // namespace trivane::recording
