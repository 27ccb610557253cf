// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/recording_session.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "comtrade/record_error.h"
#include "record_writer.h"
#include "temp_dir.h"

// The session behind a record's window, without any window: where its cursor
// can stand and go, what it holds there, and that a setting it refuses leaves
// everything as it was.

namespace trivane::recording {
namespace {

using testing::FaultScenario;
using testing::TempDir;

// 50 Hz at 1 kHz: 20 samples a cycle, so the full-cycle window is first
// whole at the 20th sample.
constexpr std::size_t kSamplesPerCycle = 20;
constexpr std::size_t kSamples = 300;

class SessionTest : public ::testing::Test {
protected:
    std::string write(int revision, double currentRatio = 0.0) {
        FaultScenario scenario;
        scenario.seconds = static_cast<double>(kSamples) / scenario.rate;
        testing::WriterRecord record =
            testing::faultRecord(scenario, comtrade::DataFormat::Binary32);
        if (currentRatio > 0.0) {
            for (std::size_t c = 3; c < 6; ++c) {
                record.analog[c].primary = currentRatio * 5.0;
                record.analog[c].secondary = 5.0;
            }
        }
        testing::WriterOptions options;
        options.revision = revision;
        options.rates = {{scenario.rate, record.values.size()}};
        return testing::writeRecord(dir.path(), "fault" + std::to_string(revision), record,
                                    options);
    }

    TempDir dir;
};

TEST_F(SessionTest, OpensAtTheFirstWholeWindowWithFiguresForEveryGroup) {
    const RecordingSession session(write(2013));
    EXPECT_EQ(session.firstWholeWindow(), kSamplesPerCycle - 1);
    EXPECT_EQ(session.cursor(), session.firstWholeWindow());
    EXPECT_NEAR(session.cursorSeconds(), 0.019, 1e-12);
    EXPECT_NEAR(session.windowSeconds(), 0.02, 1e-12);
    ASSERT_EQ(session.groups().size(), 2U);
    ASSERT_EQ(session.atCursor().size(), 2U);
    for (const GroupWindow& window : session.atCursor()) {
        EXPECT_TRUE(window.values.has_value()) << "group " << window.group;
    }
    // The plot's series run over the whole record, one point per sample here.
    const SequenceSeries& currents = session.sequence(1);
    EXPECT_EQ(currents.seconds.size(), kSamples - session.firstWholeWindow());
    EXPECT_EQ(currents.positive.size(), currents.seconds.size());
    EXPECT_EQ(currents.unbalance.size(), currents.seconds.size());
}

TEST_F(SessionTest, ARecordWithoutSamplesIsRefused) {
    FaultScenario scenario;
    scenario.seconds = 0.0;
    testing::WriterRecord record = testing::faultRecord(scenario, comtrade::DataFormat::Binary32);
    // Timed by timestamps (no rate section), so the count comes from an empty
    // data file.
    const testing::WriterOptions options;
    const std::string path = testing::writeRecord(dir.path(), "empty", record, options);
    try {
        const RecordingSession session(path);
        FAIL() << "an empty record was opened";
    } catch (const comtrade::RecordError& error) {
        EXPECT_NE(std::string(error.what()).find("holds no samples"), std::string::npos)
            << error.what();
    }
}

struct CursorCase {
    const char* name;
    double seconds;         ///< sampleNearest's question
    std::size_t nearest;    ///< its answer
    int cycles;             ///< then a cycleStep from there
    std::size_t afterStep;  ///< its answer
};

class SessionCursor : public SessionTest, public ::testing::WithParamInterface<CursorCase> {};

TEST_P(SessionCursor, FindsTheNearestSampleAndStepsByCycles) {
    const CursorCase& c = GetParam();
    RecordingSession session(write(2013));
    EXPECT_EQ(session.sampleNearest(c.seconds), c.nearest);
    session.setCursor(c.nearest);
    EXPECT_EQ(session.cursor(), c.nearest);
    EXPECT_EQ(session.cycleStep(c.cycles), c.afterStep);
}

INSTANTIATE_TEST_SUITE_P(
    Times, SessionCursor,
    ::testing::Values(CursorCase{"before_the_record", -1.0, 0, 1, kSamplesPerCycle},
                      CursorCase{"between_samples_nearer_the_later", 0.1006, 101, -1, 81},
                      CursorCase{"between_samples_nearer_the_earlier", 0.1004, 100, 2, 140},
                      CursorCase{"at_the_first_sample_back_stays", 0.0, 0, -1, 0},
                      CursorCase{"past_the_end", 5.0, kSamples - 1, 1, kSamples - 1},
                      CursorCase{"a_cycle_back_from_the_end", 0.299, kSamples - 1, -1,
                                 kSamples - 1 - kSamplesPerCycle}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(SessionTest, ACursorBeyondTheRecordStopsAtItsLastSample) {
    RecordingSession session(write(2013));
    session.setCursor(kSamples + 1000);
    EXPECT_EQ(session.cursor(), kSamples - 1);
    EXPECT_EQ(session.atCursor().size(), 2U);
}

TEST_F(SessionTest, AFilterChangeRecomputesWhereTheCursorStands) {
    RecordingSession session(write(2013));
    session.setCursor(200);
    const double fullCycle = session.atCursor()[1].values->phases[0].magnitude;
    session.setFilter(PhasorFilter::HalfCycle);
    EXPECT_EQ(session.filter(), PhasorFilter::HalfCycle);
    EXPECT_EQ(session.cursor(), 200U);
    EXPECT_EQ(session.firstWholeWindow(), kSamplesPerCycle / 2 - 1);
    EXPECT_NEAR(session.windowSeconds(), 0.01, 1e-12);
    ASSERT_TRUE(session.atCursor()[1].values);
    // A tenth of a second after the fault the offset has died away: both
    // filters see the same steady phasor, by different windows.
    EXPECT_NEAR(session.atCursor()[1].values->phases[0].magnitude, fullCycle, 1e-3 * fullCycle);
}

struct BasisCase {
    const char* name;
    int revision;
    double currentRatio;  ///< 0: the writer's 1:1
    bool secondaryOffered;
};

class SessionBasis : public SessionTest, public ::testing::WithParamInterface<BasisCase> {};

TEST_P(SessionBasis, TakesSecondaryValuesOnlyWhereTheGroupsConvert) {
    const BasisCase& c = GetParam();
    RecordingSession session(write(c.revision, c.currentRatio));
    session.setCursor(250);
    const double primary = session.atCursor()[1].values->phases[0].magnitude;
    const std::size_t ia = session.groups()[1].channels[0];
    const double recordedSample = session.samples().analog[ia][250];
    EXPECT_TRUE(session.offers(comtrade::ValueBasis::AsRecorded));
    EXPECT_EQ(session.offers(comtrade::ValueBasis::Secondary), c.secondaryOffered);

    const std::optional<WindowValues> asked = [&]() -> std::optional<WindowValues> {
        try {
            return session.atCursorIn(comtrade::ValueBasis::Secondary, 1);
        } catch (const comtrade::RecordError&) {
            return std::nullopt;
        }
    }();
    if (!c.secondaryOffered) {
        EXPECT_THROW(session.setBasis(comtrade::ValueBasis::Secondary), comtrade::RecordError);
        EXPECT_FALSE(asked.has_value());
        // Refused, and nothing moved.
        EXPECT_EQ(session.basis(), comtrade::ValueBasis::AsRecorded);
        EXPECT_EQ(session.cursor(), 250U);
        EXPECT_DOUBLE_EQ(session.atCursor()[1].values->phases[0].magnitude, primary);
        return;
    }
    // The currents are recorded in kA; their secondary values are in A.
    const double ratio = (c.currentRatio > 0.0 ? c.currentRatio : 1.0) / 1000.0;
    ASSERT_TRUE(asked.has_value());
    EXPECT_NEAR(asked->phases[0].magnitude, primary / ratio, 1e-9 * primary);
    EXPECT_EQ(session.basis(), comtrade::ValueBasis::AsRecorded) << "asking changes no setting";

    session.setBasis(comtrade::ValueBasis::Secondary);
    EXPECT_EQ(session.basis(), comtrade::ValueBasis::Secondary);
    EXPECT_EQ(session.samples().basis, comtrade::ValueBasis::Secondary);
    EXPECT_EQ(session.cursor(), 250U);
    EXPECT_NEAR(session.atCursor()[1].values->phases[0].magnitude, primary / ratio, 1e-9 * primary);
    // The samples and the unit shown convert with them.
    EXPECT_NEAR(session.samples().analog[ia][250], recordedSample / ratio,
                1e-9 * std::abs(recordedSample / ratio));
    EXPECT_EQ(session.source().config.analog[ia].unit, "A");
    EXPECT_EQ(session.readConfig().analog[ia].unit, "kA") << "as read";
}

INSTANTIATE_TEST_SUITE_P(Records, SessionBasis,
                         ::testing::Values(BasisCase{"no_ratios_in_a_1991_record", 1991, 0.0,
                                                     false},
                                           BasisCase{"ratios_told", 2013, 1200.0, true},
                                           BasisCase{"one_to_one", 2013, 0.0, true}),
                         [](const auto& row) { return std::string(row.param.name); });

// Records the tests build from sines of known phasors: `names` carry the
// feeder currents IA 100∠0, IB 100∠−120, IC 50∠120 (or, mirrored, the same
// currents in A-C-B order), whatever the channels are called.
struct SineRecordShape {
    std::array<std::string, 3> names{"IA", "IB", "IC"};
    bool acb = false;
    double rate = 1000.0;
    int revision = 2013;
};

std::string writeSines(const std::string& dir, const std::string& stem,
                       const SineRecordShape& shape) {
    std::vector<testing::SineChannel> channels = testing::unbalancedCurrents();
    for (std::size_t p = 0; p < 3; ++p) {
        channels[p].channel.name = shape.names[p];
        channels[p].channel.phase.clear();
        if (shape.acb) {
            channels[p].phasor.angleDegrees = -channels[p].phasor.angleDegrees;
        }
    }
    const std::size_t count = static_cast<std::size_t>(shape.rate * 0.3);
    testing::WriterRecord record = testing::sineRecord(
        channels, 50.0, testing::evenTimes(shape.rate, count), comtrade::DataFormat::Binary32);
    testing::WriterOptions options;
    options.revision = shape.revision;
    options.rates = {{shape.rate, count}};
    return testing::writeRecord(dir, stem, record, options);
}

struct TracesOnlyCase {
    const char* name;
    SineRecordShape shape;
    const char* because;  ///< what the reason must hold
};

class SessionTracesOnly : public SessionTest,
                          public ::testing::WithParamInterface<TracesOnlyCase> {};

TEST_P(SessionTracesOnly, OpensWithItsSamplesAndSaysWhyNoPhasorsAreEstimated) {
    const TracesOnlyCase& c = GetParam();
    RecordingSession session(writeSines(dir.path(), c.name, c.shape));
    EXPECT_FALSE(session.estimates());
    EXPECT_NE(session.noPhasors().find(c.because), std::string::npos) << session.noPhasors();
    EXPECT_TRUE(session.groups().empty());
    EXPECT_TRUE(session.atCursor().empty());
    EXPECT_EQ(session.samples().analog.size(), 3U);
    EXPECT_EQ(session.samples().size(), static_cast<std::size_t>(c.shape.rate * 0.3));
    EXPECT_EQ(session.windowSeconds(), 0.0);
    // The cursor still moves through the samples.
    session.setCursor(5);
    EXPECT_EQ(session.cursor(), 5U);
    EXPECT_FALSE(session.atCursorIn(comtrade::ValueBasis::AsRecorded, 0).has_value());
}

INSTANTIATE_TEST_SUITE_P(Records, SessionTracesOnly,
                         ::testing::Values(TracesOnlyCase{"names_not_recognised",
                                                          {{"X1", "X2", "X3"}},
                                                          "no complete three-phase group"},
                                           TracesOnlyCase{"an_rms_trend",
                                                          {{"IA", "IB", "IC"}, false, 30.0},
                                                          "samples per cycle"}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(SessionTest, ChannelsTheUserGroupsGiveFiguresWhereNamesGaveNone) {
    RecordingSession session(writeSines(dir.path(), "unnamed", {{"X1", "X2", "X3"}}));
    ASSERT_FALSE(session.estimates());
    session.setGroups(std::nullopt, std::array<std::string, 3>{"X1", "X2", "X3"});
    ASSERT_TRUE(session.estimates());
    EXPECT_TRUE(session.noPhasors().empty());
    ASSERT_EQ(session.groups().size(), 1U);
    EXPECT_EQ(session.groups()[0].quantity, Quantity::Current);
    session.setCursor(200);
    ASSERT_EQ(session.atCursor().size(), 1U);
    ASSERT_TRUE(session.atCursor()[0].values);
    const SequenceComponents& c = session.atCursor()[0].values->figures.components;
    EXPECT_NEAR(c.positive.magnitude, 83.33, 0.05);
    EXPECT_NEAR(*c.voltageUnbalance, 0.2, 1e-3);

    // A channel the record lacks is refused, and the group stays.
    EXPECT_THROW(session.setGroups(std::nullopt, std::array<std::string, 3>{"X1", "X2", "Y"}),
                 comtrade::RecordError);
    EXPECT_EQ(session.groups().size(), 1U);
    EXPECT_TRUE(session.atCursor()[0].values.has_value());
}

TEST_F(SessionTest, AGroupTheUserFormsReplacesOnlyTheGroupsOfItsQuantity) {
    RecordingSession session(write(2013));
    const auto shown = [&] {
        std::vector<std::string> groups;
        for (const ChannelGroup& g : session.groups()) {
            groups.push_back(g.name + ":" + session.source().config.analog[g.channels[0]].name);
        }
        return groups;
    };
    ASSERT_EQ(shown(), (std::vector<std::string>{"V:VA", "I:IA"}));
    session.setGroups(std::nullopt, std::array<std::string, 3>{"IC", "IA", "IB"});
    EXPECT_EQ(shown(), (std::vector<std::string>{"I:IC", "V:VA"}));
    ASSERT_EQ(session.atCursor().size(), 2U) << "figures for the voltages too";
    session.setGroups(std::array<std::string, 3>{"VB", "VC", "VA"}, std::nullopt);
    EXPECT_EQ(shown(), (std::vector<std::string>{"V:VB", "I:IA"}));
    session.setGroups(std::nullopt, std::nullopt);
    EXPECT_EQ(shown(), (std::vector<std::string>{"V:VA", "I:IA"}));
}

TEST_F(SessionTest, RotationMakesI1TheSequenceAnACBRecordRunsIn) {
    RecordingSession session(writeSines(dir.path(), "acb", {{"IA", "IB", "IC"}, true}));
    session.setCursor(200);
    const auto factor = [&] {
        return *session.atCursor()[0].values->figures.components.voltageUnbalance;
    };
    EXPECT_NEAR(factor(), 5.0, 0.01) << "read as A-B-C, I2 is the larger";
    session.setRotation(PhaseRotation::ACB);
    EXPECT_EQ(session.rotation(), PhaseRotation::ACB);
    EXPECT_EQ(session.cursor(), 200U);
    EXPECT_NEAR(factor(), 0.2, 1e-3);
}

TEST_F(SessionTest, RatiosTheUserGivesConvertAChannelTheRecordGaveNone) {
    SineRecordShape shape;
    shape.revision = 1991;
    RecordingSession session(writeSines(dir.path(), "old", shape));
    session.setCursor(200);
    ASSERT_FALSE(session.offers(comtrade::ValueBasis::Secondary));
    for (std::size_t c = 0; c < 3; ++c) {
        EXPECT_TRUE(session.takesRatio(c));
    }
    EXPECT_THROW(session.giveRatio(0, 0.0, 5.0, comtrade::Scaling::Primary), comtrade::RecordError);
    EXPECT_THROW(session.giveRatio(0, 600.0, std::nan(""), comtrade::Scaling::Primary),
                 comtrade::RecordError);
    EXPECT_FALSE(session.offers(comtrade::ValueBasis::Secondary))
        << "a refused ratio changes nothing";

    for (std::size_t c = 0; c < 2; ++c) {
        session.giveRatio(c, 600.0, 5.0, comtrade::Scaling::Primary);
    }
    EXPECT_FALSE(session.offers(comtrade::ValueBasis::Secondary)) << "IC has none yet";
    session.giveRatio(2, 600.0, 5.0, comtrade::Scaling::Primary);
    ASSERT_TRUE(session.offers(comtrade::ValueBasis::Secondary));
    session.setBasis(comtrade::ValueBasis::Secondary);
    EXPECT_NEAR(session.atCursor()[0].values->phases[0].magnitude, 100.0 / 120.0, 1e-3);

    // Given again, as recorded on the secondary side: the primary values follow.
    session.giveRatio(0, 1200.0, 5.0, comtrade::Scaling::Secondary);
    session.giveRatio(1, 1200.0, 5.0, comtrade::Scaling::Secondary);
    session.giveRatio(2, 1200.0, 5.0, comtrade::Scaling::Secondary);
    session.setBasis(comtrade::ValueBasis::Primary);
    EXPECT_NEAR(session.atCursor()[0].values->phases[0].magnitude, 100.0 * 240.0, 3.0);
}

// The feeder currents and beside them a frequency channel, in a record of
// `revision` (1991: no transformer ratios).
std::string writeCurrentsAndFrequency(const std::string& dir, int revision) {
    std::vector<testing::SineChannel> channels = testing::unbalancedCurrents();
    channels.push_back({{"FREQ", "", "Hz"}, {10.0, 0.0}});
    const std::size_t count = 300;
    testing::WriterRecord record = testing::sineRecord(
        channels, 50.0, testing::evenTimes(1000.0, count), comtrade::DataFormat::Binary32);
    testing::WriterOptions options;
    options.revision = revision;
    options.rates = {{1000.0, count}};
    return testing::writeRecord(dir, "withfreq" + std::to_string(revision), record, options);
}

TEST_F(SessionTest, AChannelOutsideTheGroupsWithoutARatioStaysAsRecorded) {
    RecordingSession session(writeCurrentsAndFrequency(dir.path(), 1991));
    session.setCursor(200);
    const double frequencySample = session.samples().analog[3][200];
    EXPECT_FALSE(session.offers(comtrade::ValueBasis::Secondary));
    // A channel of the group without one is refused, in the reader's words.
    try {
        session.setBasis(comtrade::ValueBasis::Secondary);
        ADD_FAILURE() << "IA has no ratio";
    } catch (const comtrade::RecordError& error) {
        EXPECT_NE(std::string(error.what()).find("channel IA (configuration line"),
                  std::string::npos)
            << error.what();
    }
    EXPECT_EQ(session.basis(), comtrade::ValueBasis::AsRecorded);

    for (std::size_t c = 0; c < 3; ++c) {
        session.giveRatio(c, 600.0, 5.0, comtrade::Scaling::Primary);
    }
    ASSERT_TRUE(session.offers(comtrade::ValueBasis::Secondary));
    session.setBasis(comtrade::ValueBasis::Secondary);
    EXPECT_TRUE(session.keptAsRecorded(3));
    EXPECT_FALSE(session.keptAsRecorded(0));
    EXPECT_DOUBLE_EQ(session.samples().analog[3][200], frequencySample);
    EXPECT_NEAR(session.atCursor()[0].values->phases[0].magnitude, 100.0 / 120.0, 1e-3);
    EXPECT_FALSE(session.valueFactor(3, comtrade::ValueBasis::Secondary).has_value());
    EXPECT_NEAR(*session.valueFactor(0, comtrade::ValueBasis::Secondary), 5.0 / 600.0, 1e-15);
    EXPECT_TRUE(session.givenRatio(0));
    EXPECT_FALSE(session.givenRatio(3));
}

TEST_F(SessionTest, PeaksReadRmsMultipliesTheGroupsSamplesAsTheyAreEstimated) {
    RecordingSession session(writeCurrentsAndFrequency(dir.path(), 2013));
    session.setCursor(200);
    const double sample = session.samples().analog[0][200];
    const double frequencySample = session.samples().analog[3][200];
    const double magnitude = session.atCursor()[0].values->phases[0].magnitude;
    const double step = session.resolution(0);
    ASSERT_GT(step, 0.0);

    session.setRmsScaled(true);
    EXPECT_TRUE(session.scalesChannel(0));
    EXPECT_FALSE(session.scalesChannel(3)) << "a frequency is no group's";
    EXPECT_DOUBLE_EQ(session.samples().analog[0][200], sample * std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(session.samples().analog[3][200], frequencySample);
    EXPECT_NEAR(session.atCursor()[0].values->phases[0].magnitude, magnitude * std::sqrt(2.0),
                1e-9 * magnitude);
    EXPECT_DOUBLE_EQ(session.resolution(0), step * std::sqrt(2.0));

    // And back, to the samples as read.
    session.setRmsScaled(false);
    EXPECT_DOUBLE_EQ(session.samples().analog[0][200], sample);
    EXPECT_DOUBLE_EQ(session.atCursor()[0].values->phases[0].magnitude, magnitude);
}

TEST_F(SessionTest, ARatioTheRecordGivesIsNotReplaced) {
    RecordingSession session(write(2013, 1200.0));
    EXPECT_FALSE(session.takesRatio(3));
    EXPECT_THROW(session.giveRatio(3, 10.0, 1.0, comtrade::Scaling::Primary),
                 comtrade::RecordError);
}

TEST_F(SessionTest, TheSequenceSeriesShowAGapWhereSamplesAreMissing) {
    FaultScenario scenario;
    scenario.seconds = 0.3;
    testing::WriterRecord record = testing::faultRecord(scenario, comtrade::DataFormat::Binary32);
    record.values[150][4] = std::nan("");
    testing::WriterOptions options;
    options.rates = {{scenario.rate, record.values.size()}};
    RecordingSession session(testing::writeRecord(dir.path(), "gap", record, options));

    const SequenceSeries& currents = session.sequence(1);
    const SequenceSeries& voltages = session.sequence(0);
    std::size_t gaps = 0;
    for (std::size_t i = 0; i < currents.seconds.size(); ++i) {
        const double t = currents.seconds[i];
        // Every window that holds sample 150 (0.150 s) of IB.
        const bool touches = t >= 0.150 - 1e-9 && t < 0.150 + 0.02 - 1e-9;
        EXPECT_EQ(std::isnan(currents.positive[i]), touches) << "t=" << t;
        EXPECT_FALSE(std::isnan(voltages.positive[i])) << "t=" << t;
        gaps += touches ? 1 : 0;
    }
    EXPECT_EQ(gaps, kSamplesPerCycle);

    session.setCursor(session.sampleNearest(0.16));
    EXPECT_FALSE(session.atCursor()[1].values.has_value());
    EXPECT_TRUE(session.atCursor()[0].values.has_value());
}

// A record that runs at 51 Hz where it declares 50: the series holds each
// window's measured frequency, from three cycles of the declared 50 Hz on
// (the first reading's), and the frequency each is estimated at, as the
// cursor's window has them.
TEST_F(SessionTest, TheFrequencySeriesFollowsWhatEachWindowMeasures) {
    FaultScenario scenario;
    scenario.frequency = 51.0;
    scenario.seconds = 0.3;
    scenario.faultAt = 1.0;
    testing::WriterRecord record = testing::faultRecord(scenario, comtrade::DataFormat::Binary32);
    testing::WriterOptions options;
    options.rates = {{scenario.rate, record.values.size()}};
    RecordingSession session(testing::writeRecord(dir.path(), "fast", record, options));

    const FrequencySeries& series = session.frequencySeries();
    ASSERT_EQ(series.seconds.size(), session.sequence(0).seconds.size());
    std::size_t measured = 0;
    for (std::size_t i = 0; i < series.seconds.size(); ++i) {
        const double t = series.seconds[i];
        EXPECT_EQ(std::isnan(series.measuredHz[i]), t < 3.0 / 50.0 - 1e-9) << "t=" << t;
        if (!std::isnan(series.measuredHz[i])) {
            EXPECT_NEAR(series.measuredHz[i], 51.0, 1e-3) << "t=" << t;
            EXPECT_EQ(series.estimatedHz[i], series.measuredHz[i]) << "t=" << t;
            ++measured;
        }
    }
    EXPECT_GT(measured, 100U);

    session.setCursor(session.sampleNearest(0.2));
    ASSERT_TRUE(session.atCursor()[0].frequency.hz);
    EXPECT_NEAR(*session.atCursor()[0].frequency.hz, 51.0, 1e-3);
}

}  // namespace
}  // namespace trivane::recording
