// SPDX-License-Identifier: GPL-3.0-or-later
// The record summary on records written from a solved network: faults of
// every type, with and without load and a decaying offset, at a known place
// on a known line; sags of known depth and duration; records with nothing to
// find, and records with one kind of group only.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/event_summary.h"
#include "analysis/status_events.h"
#include "comtrade/record.h"
#include "fault_network.h"
#include "record_writer.h"
#include "recording/groups.h"
#include "temp_dir.h"

namespace trivane::analysis {
namespace {

using recording::testing::beforeFault;
using recording::testing::Complex;
using recording::testing::duringFault;
using recording::testing::FaultCase;
using recording::testing::Network;
using recording::testing::Stretch;
using recording::testing::WaveGroup;
using recording::testing::WaveScenario;

constexpr double kRate = 1000.0;
constexpr double kSample = 1.0 / kRate;
constexpr double kInception = 0.103;
constexpr double kClearing = 0.183;
constexpr double kLineKm = 80.0;

using PhaseSet = std::array<Phasor, 3>;

PhaseSet balanced(double magnitude, double angle = 0.0) {
    return {{{magnitude, angle}, {magnitude, angle - 120.0}, {magnitude, angle + 120.0}}};
}

struct Summarised {
    EventSummary summary;
    std::vector<recording::ChannelGroup> groups;
};

Summarised summarise(const WaveScenario& scenario, const EventSummarySettings& settings = {},
                     comtrade::DataFormat format = comtrade::DataFormat::Binary32) {
    recording::testing::TempDir dir;
    recording::testing::WriterRecord record = recording::testing::waveRecord(scenario, format);
    recording::testing::WriterOptions options;
    options.format = format;
    options.frequency = scenario.frequency;
    options.rates = {{scenario.rate, record.values.size()}};
    const std::string path =
        recording::testing::writeRecord(dir.path(), "summary", record, options);
    const comtrade::RecordSource source = comtrade::openRecord(path);
    const recording::EstimateRun analysis(source, {});
    return {summariseEvents(analysis, settings), analysis.groups()};
}

// The network's sending end: before the fault, during it, and after its
// breaker has opened (the bus voltage back at the source's, no current).
WaveScenario faultScenario(const Network& network, const FaultCase& fault, double offsetTau) {
    WaveScenario s;
    s.seconds = 0.3;
    s.rate = kRate;
    s.offsetTau = offsetTau;
    s.stretches = {{0.0, false}, {kInception, offsetTau > 0}, {kClearing, false}};
    const auto before = beforeFault(network);
    const auto during = duringFault(network, fault);
    s.groups = {WaveGroup{"",
                          true,
                          {before.voltage, during.voltage,
                           balanced(network.sourceKv, network.loadAngleDegrees)}},
                WaveGroup{"", false, {before.current, during.current, PhaseSet{}}}};
    return s;
}

LineModel lineOf(const Network& network) {
    return {network.lineZ1, network.lineZ0, kLineKm, "km"};
}

// --- fault type, inception, clearing and figures ---------------------------

struct Variant {
    const char* name;
    double loadAngle;
    double offsetTau;
    double resistance;
};

struct TypeRow {
    const char* type;
    Variant variant;
};

std::ostream& operator<<(std::ostream& out, const TypeRow& row) {
    return out << row.type << " " << row.variant.name;
}

class FaultTypes : public ::testing::TestWithParam<TypeRow> {};

TEST_P(FaultTypes, AreFoundWithTheirPhasesTimesAndFigures) {
    const TypeRow& row = GetParam();
    Network network;
    network.loadAngleDegrees = row.variant.loadAngle;
    const FaultCase fault{row.type, 0.4, row.variant.resistance};
    const Summarised result = summarise(faultScenario(network, fault, row.variant.offsetTau));

    ASSERT_EQ(result.summary.faults.size(), 1U);
    const FaultFinding& found = result.summary.faults.front();
    ASSERT_TRUE(found.kind.has_value());
    EXPECT_EQ(found.kind->name(), row.type);
    // A current that goes on smoothly first differs from its last cycle a
    // sample after the change.
    EXPECT_GE(found.detection.inceptionSeconds, kInception - 1e-9);
    EXPECT_LE(found.detection.inceptionSeconds, kInception + kSample + 1e-9);
    ASSERT_TRUE(found.detection.clearingSeconds.has_value());
    EXPECT_NEAR(*found.detection.clearingSeconds, kClearing, kSample + 1e-9);
    EXPECT_EQ(found.detection.window, FaultWindow::Steady);
    EXPECT_LT(found.detection.fault.seconds, kClearing);

    const auto during = duringFault(network, fault);
    ASSERT_TRUE(found.fault.has_value());
    for (std::size_t p = 0; p < 3; ++p) {
        EXPECT_NEAR(found.fault->phases[p].magnitude, during.current[p].magnitude,
                    1e-3 * during.current[p].magnitude + 1e-6)
            << "phase " << p;
    }
    const auto before = beforeFault(network);
    ASSERT_TRUE(found.prefault.has_value());
    for (std::size_t p = 0; p < 3; ++p) {
        EXPECT_NEAR(found.prefault->phases[p].magnitude, before.current[p].magnitude, 1e-6);
    }
    ASSERT_TRUE(found.voltageGroup.has_value());
    EXPECT_EQ(result.groups[*found.voltageGroup].quantity, recording::Quantity::Voltage);
}

constexpr Variant kNoLoad{"without load", 0.0, 0.0, 0.0};
constexpr Variant kLoad{"with load", 20.0, 0.0, 0.0};
constexpr Variant kOffset{"with load, offset and 5 ohm", 20.0, 0.03, 5.0};

std::vector<TypeRow> typeRows() {
    std::vector<TypeRow> rows;
    for (const char* type : {"AG", "BG", "CG", "AB", "BC", "CA", "ABG", "BCG", "CAG", "ABC"}) {
        for (const Variant& variant : {kNoLoad, kLoad, kOffset}) {
            rows.push_back({type, variant});
        }
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(TenTypes, FaultTypes, ::testing::ValuesIn(typeRows()));

TEST(ShortFaults, AreFoundBetweenTheWindowsWithTheirFiguresMarked) {
    // A cycle is 20 ms: a fault of 15 ms has no window of its own, one of
    // 33 ms a whole one in its first cycle, one of 47 ms one past it.
    const struct {
        double clearing;
        FaultWindow window;
    } rows[] = {{kInception + 0.015, FaultWindow::HalfCycle},
                {kInception + 0.033, FaultWindow::Whole},
                {kInception + 0.047, FaultWindow::Steady}};
    for (const auto& row : rows) {
        Network network;
        network.loadAngleDegrees = 20.0;
        WaveScenario s = faultScenario(network, {"CA", 0.4, 0.0}, 0.0);
        s.stretches[2].fromSeconds = row.clearing;
        const Summarised result = summarise(s);
        ASSERT_EQ(result.summary.faults.size(), 1U) << row.clearing;
        const FaultFinding& found = result.summary.faults[0];
        ASSERT_TRUE(found.kind.has_value());
        EXPECT_EQ(found.kind->name(), "CA") << row.clearing;
        EXPECT_NEAR(*found.detection.clearingSeconds, row.clearing, kSample + 1e-9);
        EXPECT_EQ(found.detection.window, row.window) << row.clearing;
        EXPECT_LT(found.detection.fault.seconds, row.clearing);
    }
}

// --- the classification alone ----------------------------------------------

std::array<std::complex<double>, 3> superimposedOf(const Network& network, const FaultCase& fault) {
    const auto before = beforeFault(network).current;
    const auto during = duringFault(network, fault).current;
    std::array<std::complex<double>, 3> delta;
    for (std::size_t p = 0; p < 3; ++p) {
        const auto rect = [](const Phasor& x) {
            return std::polar(x.magnitude, x.angleDegrees * std::numbers::pi / 180.0);
        };
        delta[p] = rect(during[p]) - rect(before[p]);
    }
    return delta;
}

TEST(FaultClassification, NamesTheRecordsOwnPhasesUnderEitherRotation) {
    // A record whose B channel holds the system's phase C turns A-C-B: a fault
    // on the system's B is on the record's C.
    const struct {
        const char* system;
        const char* record;
    } rows[] = {{"BG", "CG"}, {"AB", "CA"}, {"CAG", "ABG"}, {"BCG", "BCG"}, {"AG", "AG"}};
    for (const auto& row : rows) {
        auto delta = superimposedOf(Network{}, {row.system, 0.3, 0.0});
        std::swap(delta[1], delta[2]);
        const auto kind = classifyFault(delta, PhaseRotation::ACB, 0.0);
        ASSERT_TRUE(kind.has_value()) << row.system;
        EXPECT_EQ(kind->name(), row.record) << row.system;
    }
}

TEST(FaultClassification, KeepsTheTwoPhasesOfAGroundFaultThroughAResistance) {
    // 3·R0 far above Z2 turns ΔI0 away from ΔI2, out of its sector; the sound
    // phase's ΔI2 / ΔI1 still names the pair.
    Network network;
    network.sendingZ0 = {1.0, 60.0};
    for (const char* type : {"ABG", "BCG", "CAG"}) {
        const auto kind =
            classifyFault(superimposedOf(network, {type, 0.5, 60.0}), PhaseRotation::ABC, 0.0);
        ASSERT_TRUE(kind.has_value()) << type;
        EXPECT_EQ(kind->name(), type);
    }
}

TEST(FaultClassification, NamesNothingWhereOnlyZeroSequenceFlowsOrNothingAtAll) {
    const std::complex<double> same{0.0, 2.0};
    EXPECT_FALSE(classifyFault({same, same, same}, PhaseRotation::ABC, 0.0).has_value());
    const std::array<std::complex<double>, 3> small{{{0.01, 0.0}, {}, {}}};
    EXPECT_FALSE(classifyFault(small, PhaseRotation::ABC, 0.05).has_value());
}

// --- location --------------------------------------------------------------

struct LocationRow {
    const char* name;
    FaultCase fault;
    double loadAngle;
    double offsetTau;
    comtrade::DataFormat format;
    LocationMethod method;
    const char* loop;
    /// Where the zero-sequence impedances are of another angle than the
    /// positive-sequence ones, k0 turns the ground loop's current away from
    /// the fault resistance's even without load.
    bool mixedAngles = false;
    double bound = 0.005;
};

// Every zero-sequence impedance at 70 degrees, every positive-sequence one
// at 84: each network alike along its length, k0 complex.
Network mixedAngleNetwork() {
    Network network;
    const auto at70 = [](Complex z) {
        return std::polar(std::abs(z), 70.0 * std::numbers::pi / 180.0);
    };
    network.sendingZ0 = at70(network.sendingZ0);
    network.lineZ0 = at70(network.lineZ0);
    network.receivingZ0 = at70(network.receivingZ0);
    return network;
}

std::ostream& operator<<(std::ostream& out, const LocationRow& row) {
    return out << row.name;
}

class FaultLocations : public ::testing::TestWithParam<LocationRow> {};

// Both methods are exact for the network's faults (a bolted fault, or no
// load, or a line and sources of one impedance angle); what is left is the
// estimate's: the bound stated is 0.5 % of the line's length at 20 samples
// per cycle, 16-bit samples included.
constexpr double kLocationBound = 0.005;

TEST_P(FaultLocations, AreWithinHalfAPercentOfTheLineLength) {
    const LocationRow& row = GetParam();
    Network network = row.mixedAngles ? mixedAngleNetwork() : Network{};
    network.loadAngleDegrees = row.loadAngle;
    EventSummarySettings settings;
    settings.line = lineOf(network);
    const Summarised result =
        summarise(faultScenario(network, row.fault, row.offsetTau), settings, row.format);
    ASSERT_EQ(result.summary.faults.size(), 1U);
    const FaultFinding& found = result.summary.faults.front();
    ASSERT_TRUE(found.location.has_value());
    EXPECT_NEAR(found.location->distance, row.fault.distance * kLineKm, row.bound * kLineKm);
    EXPECT_NEAR(found.location->perUnit, row.fault.distance, row.bound);
    EXPECT_EQ(found.location->method, row.method);
    EXPECT_EQ(found.location->loop, row.loop);
    if (row.fault.resistance == 0.0) {
        // A bolted fault's loop is the line up to it.
        const Complex expected = row.fault.distance * network.lineZ1;
        EXPECT_NEAR(std::abs(found.location->apparentImpedance), std::abs(expected),
                    kLocationBound * std::abs(network.lineZ1));
    }
}

INSTANTIATE_TEST_SUITE_P(KnownLine, FaultLocations,
                         ::testing::Values(LocationRow{"AG_near",
                                                       {"AG", 0.15, 0.0},
                                                       0.0,
                                                       0.0,
                                                       comtrade::DataFormat::Binary32,
                                                       LocationMethod::Takagi,
                                                       "AG"},
                                           LocationRow{"BC_far",
                                                       {"BC", 0.85, 0.0},
                                                       0.0,
                                                       0.0,
                                                       comtrade::DataFormat::Binary32,
                                                       LocationMethod::Takagi,
                                                       "BC"},
                                           LocationRow{"BCG_resistance_no_load",
                                                       {"BCG", 0.5, 10.0},
                                                       0.0,
                                                       0.0,
                                                       comtrade::DataFormat::Binary32,
                                                       LocationMethod::Takagi,
                                                       "BC"},
                                           LocationRow{"ABC_16bit",
                                                       {"ABC", 0.6, 0.0},
                                                       0.0,
                                                       0.0,
                                                       comtrade::DataFormat::Binary,
                                                       LocationMethod::Takagi,
                                                       "AB"},
                                           LocationRow{"CG_resistance_load",
                                                       {"CG", 0.6, 10.0},
                                                       25.0,
                                                       0.0,
                                                       comtrade::DataFormat::Binary32,
                                                       LocationMethod::Takagi,
                                                       "CG"},
                                           LocationRow{"CA_resistance_load_offset",
                                                       {"CA", 0.3, 5.0},
                                                       20.0,
                                                       0.04,
                                                       comtrade::DataFormat::Binary32,
                                                       LocationMethod::Takagi,
                                                       "CA"},
                                           LocationRow{"ABG_16bit_load_offset",
                                                       {"ABG", 0.7, 2.0},
                                                       15.0,
                                                       0.03,
                                                       comtrade::DataFormat::Binary,
                                                       LocationMethod::Takagi,
                                                       "AB"},
                                           // Within 1.5 km of 80 with no load at 20 ohm.
                                           LocationRow{"AG_20_ohm_no_load_mixed_angles",
                                                       {"AG", 0.5, 20.0},
                                                       0.0,
                                                       0.0,
                                                       comtrade::DataFormat::Binary32,
                                                       LocationMethod::Takagi,
                                                       "AG",
                                                       true,
                                                       1.5 / kLineKm}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(FaultLocation, ThePlainReactanceMethodIsKilometresOffWhereTakagiIsNot) {
    // The row above's case: the reactance method takes the loop's current
    // for the fault resistance's, and reads several km long.
    const Network network = mixedAngleNetwork();
    const FaultCase fault{"AG", 0.5, 20.0};
    const auto during = duringFault(network, fault);
    LocationInputs inputs;
    for (std::size_t p = 0; p < 3; ++p) {
        inputs.voltages[p] = std::polar(during.voltage[p].magnitude * 1e3,
                                        during.voltage[p].angleDegrees * std::numbers::pi / 180.0);
        inputs.currents[p] = std::polar(during.current[p].magnitude * 1e3,
                                        during.current[p].angleDegrees * std::numbers::pi / 180.0);
    }
    const auto reactance = locateFault({{true, false, false}, true}, inputs, lineOf(network));
    ASSERT_TRUE(reactance.has_value());
    EXPECT_GT(std::abs(reactance->distance - 0.5 * kLineKm), 4.0);
    inputs.superimposed = inputs.currents;
    const auto takagi = locateFault({{true, false, false}, true}, inputs, lineOf(network));
    ASSERT_TRUE(takagi.has_value());
    EXPECT_LT(std::abs(takagi->distance - 0.5 * kLineKm), 1.5);
}

TEST(FaultLocation, NeedsTheVoltagesOfTheLine) {
    Network network;
    WaveScenario scenario = faultScenario(network, {"AG", 0.5, 0.0}, 0.0);
    scenario.groups.erase(scenario.groups.begin());  // currents only
    EventSummarySettings settings;
    settings.line = lineOf(network);
    const Summarised result = summarise(scenario, settings);
    ASSERT_EQ(result.summary.faults.size(), 1U);
    EXPECT_EQ(result.summary.faults[0].kind->name(), "AG");
    EXPECT_FALSE(result.summary.faults[0].voltageGroup.has_value());
    EXPECT_FALSE(result.summary.faults[0].location.has_value());
}

// --- records without a fault -----------------------------------------------

TEST(NoFault, IsFoundInSteadyLoadALoadStepOrABreakerOpeningOnLoad) {
    const auto before = beforeFault(Network{66.4, 30.0});
    PhaseSet stepped = before.current;
    for (Phasor& p : stepped) {
        p.magnitude *= 1.1;
    }
    const struct {
        const char* name;
        PhaseSet after;
    } rows[] = {{"steady", before.current}, {"10 % more load", stepped}, {"opened", PhaseSet{}}};
    for (const auto& row : rows) {
        WaveScenario s;
        s.seconds = 0.3;
        s.stretches = {{0.0, false}, {kInception, false}};
        s.groups = {WaveGroup{"", true, {before.voltage, before.voltage}},
                    WaveGroup{"", false, {before.current, row.after}}};
        const Summarised result = summarise(s);
        EXPECT_TRUE(result.summary.faults.empty()) << row.name;
        EXPECT_TRUE(result.summary.sags.empty()) << row.name;
    }
}

TEST(NoFault, ReclosingOntoTheSoundLineIsNotASecondFault) {
    Network network;
    network.loadAngleDegrees = 20.0;
    WaveScenario s = faultScenario(network, {"BG", 0.5, 0.0}, 0.0);
    s.seconds = 0.5;
    s.stretches.push_back({0.35, false});
    s.groups[0].phasors.push_back(beforeFault(network).voltage);
    s.groups[1].phasors.push_back(beforeFault(network).current);
    const Summarised result = summarise(s);
    ASSERT_EQ(result.summary.faults.size(), 1U);
    EXPECT_EQ(result.summary.faults[0].kind->name(), "BG");
}

// --- sags and swells -------------------------------------------------------

struct SagRow {
    const char* name;
    std::array<double, 3> level;  ///< of the reference, per phase, during the event
    double from;
    double to;  ///< past the record's end: not ended
    VoltageEvent::Kind kind;
    std::optional<double> givenReference;
};

std::ostream& operator<<(std::ostream& out, const SagRow& row) {
    return out << row.name;
}

class VoltageEvents : public ::testing::TestWithParam<SagRow> {};

// An event's start is the start of the cycle whose value crossed, its end the
// end of the cycle whose value ended it: the start falls within the cycle
// before the disturbance, the end within a cycle and a half after it.
TEST_P(VoltageEvents, HaveTheirDepthPhasesAndDuration) {
    const SagRow& row = GetParam();
    constexpr double kVolts = 63.5;
    constexpr double kSeconds = 0.5;
    constexpr double kPeriod = 0.02;
    PhaseSet during = balanced(kVolts);
    for (std::size_t p = 0; p < 3; ++p) {
        during[p].magnitude *= row.level[p];
    }
    WaveScenario s;
    s.seconds = kSeconds;
    s.stretches = {{0.0, false}, {row.from, false}, {row.to, false}};
    s.groups = {WaveGroup{"", true, {balanced(kVolts), during, balanced(kVolts)}}};
    EventSummarySettings settings;
    settings.referenceVoltage = row.givenReference;
    const Summarised result = summarise(s, settings);

    ASSERT_EQ(result.summary.sags.size(), 1U);
    EXPECT_TRUE(result.summary.faults.empty());
    const VoltageEvent& event = result.summary.sags[0].event;
    const double reference = row.givenReference.value_or(kVolts);
    EXPECT_EQ(event.kind, row.kind);
    EXPECT_NEAR(event.reference, reference, 1e-6 * reference);
    const bool sag = row.kind == VoltageEvent::Kind::Sag;
    const double extreme = sag ? *std::min_element(row.level.begin(), row.level.end())
                               : *std::max_element(row.level.begin(), row.level.end());
    EXPECT_NEAR(event.extreme, extreme * kVolts, 1e-4 * kVolts);
    for (std::size_t p = 0; p < 3; ++p) {
        const double ratio = row.level[p] * kVolts / reference;
        EXPECT_EQ(event.phases[p], sag ? ratio < kSagThreshold : ratio > kSwellThreshold) << p;
    }
    EXPECT_GE(event.startSeconds, row.from - kPeriod);
    EXPECT_LE(event.startSeconds, row.from);
    if (row.to < kSeconds) {
        ASSERT_TRUE(event.endSeconds.has_value());
        EXPECT_GE(*event.endSeconds, row.to);
        EXPECT_LE(*event.endSeconds, row.to + 1.5 * kPeriod);
    } else {
        EXPECT_FALSE(event.endSeconds.has_value());
        EXPECT_NEAR(event.lastSeconds, kSeconds - kSample, kPeriod / 2);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Iec, VoltageEvents,
    ::testing::Values(
        SagRow{"one_phase_to_half", {0.5, 1.0, 1.0}, 0.1003, 0.2003, VoltageEvent::Kind::Sag, {}},
        SagRow{"two_phases_deep", {1.0, 0.3, 0.12}, 0.15, 0.19, VoltageEvent::Kind::Sag, {}},
        SagRow{"interruption_to_the_end", {0.0, 0.0, 0.0}, 0.2, 1.0, VoltageEvent::Kind::Sag, {}},
        SagRow{
            "swell_of_a_sound_phase", {1.0, 1.25, 1.3}, 0.12, 0.25, VoltageEvent::Kind::Swell, {}},
        SagRow{"against_a_given_reference",
               {0.85, 0.85, 0.85},
               0.1,
               0.2,
               VoltageEvent::Kind::Sag,
               66.0}),
    [](const auto& row) { return std::string(row.param.name); });

// --- several groups --------------------------------------------------------

// The voltages a fault is located with: those named like its currents, else
// those whose channels share the currents' circuit, else the first.
TEST(SeveralGroups, EachCurrentGroupTakesTheVoltagesOfItsPlace) {
    const auto groupsOf = [](const std::vector<std::array<const char*, 2>>& channels) {
        comtrade::RecordConfig config;
        for (const auto& [name, circuit] : channels) {
            comtrade::AnalogChannel& analog = config.analog.emplace_back();
            analog.name = name;
            analog.circuit = circuit;
        }
        return recording::searchGroups(config).groups;
    };
    const auto pairedName = [](const std::vector<recording::ChannelGroup>& groups,
                               const std::string& current) {
        for (std::size_t g = 0; g < groups.size(); ++g) {
            if (groups[g].name == current) {
                const auto paired = pairedVoltageGroup(groups, g);
                return paired ? groups[*paired].name : std::string("none");
            }
        }
        return std::string("no group ") + current;
    };
    const auto alike = groupsOf({{"IA", "W1"},
                                 {"IB", "W1"},
                                 {"IC", "W1"},
                                 {"IA", "W2"},
                                 {"IB", "W2"},
                                 {"IC", "W2"},
                                 {"VA", "W1"},
                                 {"VB", "W1"},
                                 {"VC", "W1"},
                                 {"VA", "W2"},
                                 {"VB", "W2"},
                                 {"VC", "W2"}});
    EXPECT_EQ(pairedName(alike, "I W1"), "V W1");
    EXPECT_EQ(pairedName(alike, "I W2"), "V W2");
    const auto byCircuit = groupsOf({{"Bus VA", "BUS"},
                                     {"Bus VB", "BUS"},
                                     {"Bus VC", "BUS"},
                                     {"Line VA", "F1"},
                                     {"Line VB", "F1"},
                                     {"Line VC", "F1"},
                                     {"Feeder IA", "F1"},
                                     {"Feeder IB", "F1"},
                                     {"Feeder IC", "F1"},
                                     {"Spare IA", "F2"},
                                     {"Spare IB", "F2"},
                                     {"Spare IC", "F2"}});
    EXPECT_EQ(pairedName(byCircuit, "Feeder I"), "Line V");
    // No voltages were measured where the spare feeder's currents were: none
    // are taken from elsewhere.
    EXPECT_EQ(pairedName(byCircuit, "Spare I"), "none");
}

TEST(SeveralGroups, EachGroupIsFollowedOnItsOwn) {
    Network network;
    network.loadAngleDegrees = 20.0;
    const FaultCase fault{"CA", 0.2, 0.0};
    WaveScenario s = faultScenario(network, fault, 0.0);
    s.groups[0].prefix = "L1 ";
    s.groups[1].prefix = "L1 ";
    // A second line from another bus carries its load throughout.
    const auto sound = beforeFault(network);
    s.groups.push_back({"L2 ", true, {sound.voltage, sound.voltage, sound.voltage}});
    s.groups.push_back({"L2 ", false, {sound.current, sound.current, sound.current}});
    EventSummarySettings settings;
    settings.line = lineOf(network);
    const Summarised result = summarise(s, settings);

    ASSERT_EQ(result.summary.faults.size(), 1U);
    const FaultFinding& found = result.summary.faults[0];
    EXPECT_EQ(result.groups[found.group].name, "L1 I");
    ASSERT_TRUE(found.voltageGroup.has_value());
    EXPECT_EQ(result.groups[*found.voltageGroup].name, "L1 V");
    ASSERT_TRUE(found.location.has_value());
    EXPECT_NEAR(found.location->perUnit, fault.distance, kLocationBound);
    ASSERT_EQ(result.summary.sags.size(), 1U);
    EXPECT_EQ(result.groups[result.summary.sags[0].group].name, "L1 V");
}

// A record of two segments 3 s apart, its load five times higher in the
// second: each segment is steady, and a summary that measured one against the
// other across the gap would find a fault and a sag that are not there.
TEST(Segments, AreEachWatchedOnTheirOwnAndTheirChangesKeepTheirTimes) {
    const std::vector<comtrade::RateSection> rates = {{1000.0, 200}, {1000.0, 400}};
    const std::vector<double> times = recording::testing::segmentTimes(rates, {0.0, 3.0});
    recording::testing::WriterRecord record;
    const char* phases[] = {"A", "B", "C"};
    for (const char* quantity : {"V", "I"}) {
        for (int p = 0; p < 3; ++p) {
            record.analog.push_back({std::string(quantity) + phases[p], phases[p],
                                     quantity[0] == 'V' ? "kV" : "kA", 1.0, 0.0});
        }
    }
    record.status = {"TRIP"};
    for (std::size_t n = 0; n < times.size(); ++n) {
        const double t = times[n];
        const double load = t < 1.0 ? 1.0 : 5.0;
        std::vector<double> sample;
        for (int p = 0; p < 3; ++p) {
            sample.push_back(recording::testing::instantaneous({63.5, -120.0 * p}, 50.0, t));
        }
        for (int p = 0; p < 3; ++p) {
            sample.push_back(recording::testing::instantaneous({load, -30.0 - 120.0 * p}, 50.0, t));
        }
        record.values.push_back(std::move(sample));
        record.statusValues.push_back({static_cast<int>(n >= 300)});
        record.timestamps.push_back(std::llround(t * 1e6));
    }
    recording::testing::TempDir dir;
    recording::testing::WriterOptions options;
    options.format = comtrade::DataFormat::Float32;
    options.rates = rates;
    const comtrade::RecordSource source = comtrade::openRecord(
        recording::testing::writeRecord(dir.path(), "segments", record, options));
    const recording::EstimateRun analysis(source, {});
    const EventSummary summary = summariseEvents(analysis, {});
    EXPECT_TRUE(summary.faults.empty());
    EXPECT_TRUE(summary.sags.empty());
    // The trip sets at the segment's 100th sample, 3.3 s after the first.
    const std::vector<StatusChange> changes = readStatusChanges(source);
    ASSERT_EQ(changes.size(), 1U);
    EXPECT_NEAR(changes[0].seconds, times[300], 1e-9);
    EXPECT_NEAR(changes[0].seconds, 3.3, 1e-9);
    // The windows' rows: those that would span the gap are gaps, the rest
    // are at the segments' own times.
    std::size_t gaps = 0;
    analysis.run([&](const recording::GroupWindow& window) {
        if (window.gap == recording::GapReason::TooFewSamples) {
            ++gaps;
            EXPECT_GE(window.seconds, 3.2 - 1e-9);
            EXPECT_LT(window.seconds, 3.22);
        } else {
            ASSERT_TRUE(window.values.has_value()) << window.seconds;
            EXPECT_TRUE(window.seconds < 0.2 || window.seconds > 3.21) << window.seconds;
        }
    });
    EXPECT_GT(gaps, 0U);
}

}  // namespace
}  // namespace trivane::analysis
