// SPDX-License-Identifier: GPL-3.0-or-later
// What happened in a record, where it is not a plain fault on a loaded line:
// changes that are not faults (and what they are instead), and faults at the
// edges of what the windows can support — at the record's start, after a
// load change, through pole openings and CT saturation, evolving, with the
// earth carrying almost nothing, seen by several groups, in an A-C-B
// system, beyond the line's end, shorter than a window. Every record is
// written from the solved two-source network, bent where the case needs it.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/event_summary.h"
#include "comtrade/record.h"
#include "fault_network.h"
#include "record_writer.h"
#include "temp_dir.h"

namespace trivane::analysis {
namespace {

namespace rt = recording::testing;
using rt::Complex;
using rt::FaultCase;
using rt::Network;
using rt::WaveGroup;
using rt::WaveScenario;

constexpr double kRate = 1000.0;
constexpr double kSample = 1.0 / kRate;
constexpr double kPeriod = 0.02;
constexpr double kChange = 0.103;
constexpr double kClearing = 0.183;
constexpr double kLineKm = 80.0;

using PhaseSet = std::array<Phasor, 3>;

PhaseSet balanced(double magnitude, double angle = 0.0) {
    return {{{magnitude, angle}, {magnitude, angle - 120.0}, {magnitude, angle + 120.0}}};
}

PhaseSet scaled(PhaseSet set, double factor, double turn = 0.0) {
    for (Phasor& p : set) {
        p.magnitude *= factor;
        p.angleDegrees += turn;
    }
    return set;
}

Complex rect(const Phasor& p) {
    return std::polar(p.magnitude, p.angleDegrees * std::numbers::pi / 180.0);
}

Phasor polar(Complex x) {
    return {std::abs(x), std::arg(x) * 180.0 / std::numbers::pi};
}

Network loaded() {
    Network network;
    network.loadAngleDegrees = 20.0;
    return network;
}

LineModel lineOf(const Network& network, double share = 1.0) {
    return {network.lineZ1 * share, network.lineZ0 * share, kLineKm * share, "km"};
}

struct Case {
    WaveScenario wave;
    EventSummarySettings settings;
    /// Where the timestamps jump (from this sample on, by these seconds): a
    /// record of separate segments, timed by its timestamps alone.
    std::vector<std::pair<std::size_t, double>> jumps{};
};

struct Summarised {
    EventSummary summary;
    std::vector<recording::ChannelGroup> groups;
};

Summarised summarise(const Case& c) {
    rt::TempDir dir;
    rt::WriterRecord record = rt::waveRecord(c.wave, comtrade::DataFormat::Binary32);
    rt::WriterOptions options;
    options.format = comtrade::DataFormat::Binary32;
    options.frequency = c.wave.frequency;
    options.rates = {{c.wave.rate, record.values.size()}};
    for (const auto& [from, seconds] : c.jumps) {
        options.rates.clear();
        for (std::size_t n = from; n < record.timestamps.size(); ++n) {
            record.timestamps[n] += std::llround(seconds * 1e6);
        }
    }
    const std::string path = rt::writeRecord(dir.path(), "happened", record, options);
    const comtrade::RecordSource source = comtrade::openRecord(path);
    const recording::EstimateRun analysis(source, {});
    return {summariseEvents(analysis, c.settings), analysis.groups()};
}

// The network's sending end: before the fault, during it, and after its
// breaker has opened (the bus voltage back at the source's, no current).
WaveScenario faultWave(const Network& network, const FaultCase& fault, double from = kChange,
                       double to = kClearing, double offsetTau = 0.0) {
    WaveScenario s;
    s.seconds = 0.3;
    s.rate = kRate;
    s.offsetTau = offsetTau;
    s.stretches = {{0.0, false}, {from, offsetTau > 0}, {to, false}};
    const auto before = rt::beforeFault(network);
    const auto during = rt::duringFault(network, fault);
    s.groups = {WaveGroup{"",
                          true,
                          {before.voltage, during.voltage,
                           balanced(network.sourceKv, network.loadAngleDegrees)}},
                WaveGroup{"", false, {before.current, during.current, PhaseSet{}}}};
    return s;
}

// Voltage channels rated 115 kV / 115 V between phases: 66.4 kV to neutral.
void rate(WaveScenario& s) {
    for (WaveGroup& g : s.groups) {
        if (g.voltage) {
            g.primary = 115000.0;
            g.secondary = 115.0;
        }
    }
}

std::string referenceSourceOf(ReferenceSource source) {
    switch (source) {
        case ReferenceSource::PreEvent:
            return "pre-event";
        case ReferenceSource::Given:
            return "given";
        case ReferenceSource::Nominal:
            return "nominal";
        case ReferenceSource::None:
            break;
    }
    return "none";
}

// --- what the summary must show ---------------------------------------------

struct Expected {
    /// The faults' types in order; empty: no fault.
    std::vector<const char*> faults{};
    /// A disturbance of this kind is reported; empty: none at all.
    std::optional<DisturbanceKind> disturbance{};
    /// Of the first fault, where given.
    std::optional<double> inception{};
    double inceptionTolerance = 1.0 / 1000.0 + 1e-9;
    bool presentAtStart = false;
    bool energised = false;
    std::optional<double> clearing{};
    double clearingTolerance = 1.0 / 1000.0 + 1e-9;
    /// The place in per unit of the line given; empty: no place.
    std::optional<double> perUnit{};
    double perUnitTolerance = 0.005;
    std::optional<LocationMethod> method{};
    std::vector<FaultWarningKind> warnings{};
    /// The stages' types and starts, where more than one.
    std::vector<std::pair<const char*, double>> stages{};
    /// The groups that saw the first fault, by name, where given.
    std::vector<const char*> groups{};
    bool outsideObject = false;
    /// The rotation the summary used, and the one it found, where given.
    std::optional<PhaseRotation> rotationUsed{};
    std::optional<PhaseRotation> rotationFound{};
};

struct Row {
    const char* name;
    std::function<Case()> make;
    Expected expected;
};

std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << row.name;
}

class WhatHappened : public ::testing::TestWithParam<Row> {};

TEST_P(WhatHappened, IsReportedForWhatItIs) {
    const Row& row = GetParam();
    const Case c = row.make();
    const Summarised result = summarise(c);
    const EventSummary& summary = result.summary;
    const Expected& want = row.expected;

    ASSERT_EQ(summary.faults.size(), want.faults.size());
    for (std::size_t i = 0; i < want.faults.size(); ++i) {
        ASSERT_TRUE(summary.faults[i].kind.has_value()) << i;
        EXPECT_EQ(summary.faults[i].kind->name(), want.faults[i]) << i;
    }
    if (want.disturbance) {
        EXPECT_TRUE(
            std::any_of(summary.disturbances.begin(), summary.disturbances.end(),
                        [&](const DisturbanceFinding& d) { return d.kind == *want.disturbance; }))
            << "no " << disturbanceName(*want.disturbance) << " among "
            << summary.disturbances.size();
    } else {
        EXPECT_TRUE(summary.disturbances.empty())
            << disturbanceName(summary.disturbances.front().kind);
    }
    if (want.rotationUsed) {
        EXPECT_EQ(summary.rotation.used, *want.rotationUsed);
        ASSERT_TRUE(summary.rotation.found.has_value());
        EXPECT_EQ(*summary.rotation.found, *want.rotationFound);
    }
    if (want.faults.empty()) {
        return;
    }
    const FaultFinding& fault = summary.faults.front();
    EXPECT_EQ(fault.outsideObject, want.outsideObject);
    EXPECT_EQ(fault.presentAtStart, want.presentAtStart);
    EXPECT_EQ(fault.inceptionSeconds.has_value(), !want.presentAtStart);
    if (want.inception) {
        ASSERT_TRUE(fault.inceptionSeconds.has_value());
        EXPECT_NEAR(*fault.inceptionSeconds, *want.inception, want.inceptionTolerance);
    }
    EXPECT_EQ(fault.energisedIntoFault, want.energised);
    if (want.clearing) {
        ASSERT_TRUE(fault.clearingSeconds.has_value());
        EXPECT_NEAR(*fault.clearingSeconds, *want.clearing, want.clearingTolerance);
    }
    if (c.settings.line) {
        EXPECT_EQ(fault.location.has_value(), want.perUnit.has_value());
        if (fault.location && want.perUnit) {
            EXPECT_NEAR(fault.location->perUnit, *want.perUnit, want.perUnitTolerance);
            if (want.method) {
                EXPECT_EQ(locationMethodName(fault.location->method),
                          locationMethodName(*want.method));
            }
        }
    }
    for (const FaultWarningKind kind : want.warnings) {
        EXPECT_TRUE(std::any_of(fault.warnings.begin(), fault.warnings.end(),
                                [&](const FaultWarning& w) { return w.kind == kind; }))
            << "warning " << static_cast<int>(kind) << " missing";
    }
    if (!want.stages.empty()) {
        ASSERT_EQ(fault.stages.size(), want.stages.size());
        for (std::size_t i = 0; i < want.stages.size(); ++i) {
            ASSERT_TRUE(fault.stages[i].kind.has_value()) << i;
            EXPECT_EQ(fault.stages[i].kind->name(), want.stages[i].first) << i;
            EXPECT_NEAR(fault.stages[i].fromSeconds, want.stages[i].second, kSample + 1e-9) << i;
        }
    }
    if (!want.groups.empty()) {
        ASSERT_EQ(fault.groups.size(), want.groups.size());
        for (std::size_t i = 0; i < want.groups.size(); ++i) {
            EXPECT_EQ(result.groups[fault.groups[i]].name, want.groups[i]) << i;
        }
    }
}

// --- changes that are not faults --------------------------------------------

// Balanced load 40 % higher from kChange, the voltages down by half a percent.
Case loadStep(bool withLine) {
    const Network network = loaded();
    const auto before = rt::beforeFault(network);
    WaveScenario s;
    s.seconds = 0.3;
    s.stretches = {{0.0, false}, {kChange, false}};
    s.groups = {WaveGroup{"", true, {before.voltage, scaled(before.voltage, 0.995, -0.2)}},
                WaveGroup{"", false, {before.current, scaled(before.current, 1.4, -3.0)}}};
    Case c{s, {}};
    if (withLine) {
        c.settings.line = lineOf(network);
    }
    return c;
}

// A transformer energised at kChange from its bus: unipolar lobes in A,
// negative ones in B (second harmonic about 35 % and 25 %), little in C,
// decaying slowly; the bus voltage dips by 3 %.
Case inrush() {
    const Network network = loaded();
    const auto before = rt::beforeFault(network);
    WaveScenario s;
    s.seconds = 0.4;
    s.stretches = {{0.0, false}, {kChange, false}};
    s.groups = {WaveGroup{"", true, {before.voltage, scaled(before.voltage, 0.97)}},
                WaveGroup{"", false, {PhaseSet{}, PhaseSet{}}}};
    s.bend = [](std::size_t group, std::size_t phase, double t, double value) {
        if (group != 1 || t < kChange) {
            return value;
        }
        const double theta = 2.0 * std::numbers::pi * 50.0 * (t - kChange);
        const double decay = std::exp(-(t - kChange) / 0.5);
        const auto lobe = [&](double shift, double halfWidthDegrees) {
            const double edge = std::cos(halfWidthDegrees * std::numbers::pi / 180.0);
            return std::max(0.0, std::cos(theta - shift) - edge) / (1.0 - edge);
        };
        switch (phase) {
            case 0:
                return 1.2 * decay * lobe(0.0, 98.0);
            case 1:
                return -0.8 * decay * lobe(2.0, 110.0);
            default:
                return 0.05 * decay * std::cos(theta + 2.0);
        }
    };
    Case c{s, {}};
    c.settings.line = LineModel{{3.0, 30.0}, {9.0, 90.0}, 100.0, "km"};
    return c;
}

// A motor started at kChange: a balanced rise to six times the load at a
// power factor of 0.2, the voltage down to 88 %; on a 10 km feeder whose
// impedance the motor's apparent impedance exceeds by a quarter.
Case motorStart() {
    const PhaseSet volts = balanced(6.35);
    const PhaseSet load = balanced(0.3, -18.2);
    const PhaseSet started = balanced(1.8, -78.5 - 1.0);
    WaveScenario s;
    s.seconds = 0.4;
    s.stretches = {{0.0, false}, {kChange, true}};
    s.offsetTau = 0.04;
    s.groups = {WaveGroup{"", true, {volts, scaled(volts, 0.88, -1.0)}},
                WaveGroup{"", false, {load, started}}};
    Case c{s, {}};
    const double motorOhms = 0.88 * 6350.0 / 1800.0;
    c.settings.line =
        LineModel{std::polar(motorOhms / 1.275, 78.0 * std::numbers::pi / 180.0),
                  std::polar(3.0 * motorOhms / 1.275, 75.0 * std::numbers::pi / 180.0), 10.0, "km"};
    return c;
}

// A capacitor bank's breaker closed at kChange: its feeder's current rises
// from nothing to a leading current with a decaying 500 Hz ring, the bus
// voltage notched and ringing.
Case capacitorEnergised() {
    const Network network = loaded();
    const auto before = rt::beforeFault(network);
    WaveScenario s;
    s.seconds = 0.3;
    s.stretches = {{0.0, false}, {kChange, false}};
    s.groups = {WaveGroup{"", true, {before.voltage, before.voltage}},
                WaveGroup{"", false, {PhaseSet{}, balanced(0.2, 90.0)}}};
    const PhaseSet volts = before.voltage;
    s.bend = [volts](std::size_t group, std::size_t phase, double t, double value) {
        if (t < kChange) {
            return value;
        }
        const double at = rt::instantaneous(volts[phase], 50.0, kChange);
        const double ring = std::exp(-(t - kChange) / 0.004) *
                            std::cos(2.0 * std::numbers::pi * 500.0 * (t - kChange));
        return group == 0 ? value - 0.4 * at * ring : value + 0.02 * at * ring;
    };
    Case c{s, {}};
    c.settings.line = lineOf(network);
    return c;
}

// A capacitor switched on elsewhere on the bus: a loaded feeder's current
// and the voltage ring at 700 Hz for a few milliseconds, then go on as they
// were.
Case switchingElsewhere() {
    const Network network = loaded();
    const auto before = rt::beforeFault(network);
    WaveScenario s;
    s.seconds = 0.3;
    s.groups = {WaveGroup{"", true, {before.voltage}}, WaveGroup{"", false, {before.current}}};
    const double load = before.current[0].magnitude * std::numbers::sqrt2;
    s.bend = [load](std::size_t group, std::size_t phase, double t, double value) {
        if (t < kChange) {
            return value;
        }
        const double ring = std::exp(-(t - kChange) / 0.004) *
                            std::sin(2.0 * std::numbers::pi * 700.0 * (t - kChange) +
                                     2.0 * std::numbers::pi * static_cast<double>(phase) / 3.0);
        return group == 0 ? value + 15.0 * ring : value + 4.0 * load * ring;
    };
    return {s, {}};
}

// A record triggered by command: 1.6 A of load, noise and 16-bit steps,
// nothing else.
Case steadyTrigger() {
    WaveScenario s;
    s.seconds = 0.5;
    s.groups = {WaveGroup{"", true, {balanced(0.0635)}},
                WaveGroup{"", false, {balanced(0.0016, -25.0)}}};
    auto noise = std::make_shared<std::mt19937>(7U);
    s.bend = [noise](std::size_t group, std::size_t, double, double value) {
        std::normal_distribution<double> spread(0.0, group == 0 ? 2e-4 : 2e-5);
        const double step = group == 0 ? 1e-4 : 5e-6;
        return std::round((value + spread(*noise)) / step) * step;
    };
    return {s, {}};
}

// --- faults at the edges ----------------------------------------------------

// The far end's load rising by 40 % `lead` seconds before a fault: this
// end's voltage moves by the source's drop alone (2 %), and the fault comes
// on top of the new load.
Case loadChangeBeforeFault(const char* type, double lead, double resistance) {
    const Network network = loaded();
    Network stepped = network;
    stepped.receivingAngleDegrees = -8.0;
    const auto before = rt::beforeFault(network);
    const auto afterStep = rt::beforeFault(stepped);
    const auto during = rt::duringFault(stepped, {type, 0.4, resistance});
    WaveScenario s;
    s.seconds = 0.3;
    s.stretches = {{0.0, false}, {kChange - lead, false}, {kChange, false}, {kClearing, false}};
    s.groups = {
        WaveGroup{
            "",
            true,
            {before.voltage, afterStep.voltage, during.voltage, balanced(network.sourceKv, 20.0)}},
        WaveGroup{"", false, {before.current, afterStep.current, during.current, PhaseSet{}}}};
    return {s, {lineOf(network), {}, {}, false}};
}

// A fault already there at the first sample, cleared at 83 ms; its voltage
// channels rated, so that its sag has a reference.
Case faultAtFirstSample() {
    const Network network = loaded();
    const auto during = rt::duringFault(network, {"AG", 0.4, 0.0});
    WaveScenario s;
    s.seconds = 0.3;
    s.stretches = {{0.0, false}, {0.083, false}};
    s.groups = {WaveGroup{"", true, {during.voltage, balanced(network.sourceKv, 20.0)}},
                WaveGroup{"", false, {during.current, PhaseSet{}}}};
    rate(s);
    return {s, {lineOf(network), {}, {}, false}};
}

// The same with the fault current's decaying offset running from the first
// sample: the first cycles differ from each other, the first samples bend.
Case faultAtFirstSampleWithOffset() {
    Case c = faultAtFirstSample();
    const PhaseSet during = c.wave.groups[1].phasors[0];
    c.wave.bend = [during](std::size_t group, std::size_t phase, double t, double value) {
        if (group != 1 || t >= 0.083) {
            return value;
        }
        return value - rt::instantaneous(during[phase], 50.0, 0.0) * std::exp(-t / 0.03);
    };
    return c;
}

Case faultAt(double seconds) {
    const Network network = loaded();
    WaveScenario s = faultWave(network, {"AG", 0.4, 0.0}, seconds, seconds + 0.08);
    return {s, {lineOf(network), {}, {}, false}};
}

// A dead line closed onto a B-to-ground fault at kChange: no voltage and no
// current before (the VTs on the line side), the fault fed from this end
// alone, cleared 60 ms later.
Case deadLineOntoFault(bool rated) {
    Network network;
    network.receivingZ1 = {1e4, 0.0};
    network.receivingZ0 = {1e4, 0.0};
    const auto during = rt::duringFault(network, {"BG", 0.3, 0.0});
    WaveScenario s;
    s.seconds = 0.3;
    s.stretches = {{0.0, false}, {kChange, true}, {kChange + 0.06, false}};
    s.offsetTau = 0.03;
    s.groups = {WaveGroup{"", true, {PhaseSet{}, during.voltage, PhaseSet{}}},
                WaveGroup{"", false, {PhaseSet{}, during.current, PhaseSet{}}}};
    if (rated) {
        rate(s);
    }
    return {s, {lineOf(network), {}, {}, false}};
}

// An ABC fault 75 % down the line whose poles open one by one: A at
// kClearing, then B and C 3.3 and 6.7 ms later; `firstOpening` moves A's.
Case staggeredPoles(double firstOpening, double offsetTau) {
    const Network network = loaded();
    const auto during = rt::duringFault(network, {"ABC", 0.75, 0.0});
    PhaseSet aOpen = during.current;
    aOpen[0] = {};
    PhaseSet bOpen = aOpen;
    bOpen[1] = {};
    const double second = std::max(firstOpening, kClearing) + 0.0033;
    WaveScenario s;
    s.seconds = 0.3;
    s.stretches = {{0.0, false},
                   {kChange, offsetTau > 0},
                   {firstOpening, false},
                   {second, false},
                   {second + 0.0034, false}};
    s.offsetTau = offsetTau;
    const auto before = rt::beforeFault(network);
    s.groups = {WaveGroup{"",
                          true,
                          {before.voltage, during.voltage, during.voltage, during.voltage,
                           balanced(network.sourceKv, 20.0)}},
                WaveGroup{"", false, {before.current, during.current, aOpen, bOpen, PhaseSet{}}}};
    return {s, {lineOf(network), {}, {}, false}};
}

// A fault whose phase A CT saturates 1.5 cycles after inception, the current
// offset driving its flux; at `share` of a 100 km line.
Case saturatingCt(const char* type, double share) {
    const Network network = loaded();
    WaveScenario s = faultWave(network, {type, share, 0.0}, kChange, kChange + 0.12, 0.05);
    auto ct = std::make_shared<rt::SaturatingCt>(kChange, kChange + 1.5 * kPeriod, kSample);
    s.bend = [ct](std::size_t group, std::size_t phase, double t, double value) {
        return group == 1 && phase == 0 ? ct->pass(t, value) : value;
    };
    LineModel line = lineOf(network);
    line.length = 100.0;
    return {s, {line, {}, {}, false}};
}

// AG becoming ABG two cycles on.
Case evolving() {
    const Network network = loaded();
    const auto before = rt::beforeFault(network);
    const auto ag = rt::duringFault(network, {"AG", 0.4, 0.0});
    const auto abg = rt::duringFault(network, {"ABG", 0.4, 0.0});
    WaveScenario s;
    s.seconds = 0.35;
    s.stretches = {{0.0, false}, {kChange, true}, {kChange + 2 * kPeriod, true}, {0.243, false}};
    s.offsetTau = 0.03;
    s.groups = {
        WaveGroup{
            "", true, {before.voltage, ag.voltage, abg.voltage, balanced(network.sourceKv, 20.0)}},
        WaveGroup{"", false, {before.current, ag.current, abg.current, PhaseSet{}}}};
    return {s, {lineOf(network), {}, {}, false}};
}

// A phase-A-to-ground fault where both sources are ungrounded (their zero
// sequence the lines' capacitance): the neutral shifts, the earth carries a
// few amperes.
Case ungrounded() {
    Network network = loaded();
    network.sendingZ0 = {0.0, -40000.0};
    network.receivingZ0 = {0.0, -40000.0};
    // The arc goes out by itself: the load goes on.
    WaveScenario s = faultWave(network, {"AG", 0.5, 0.0});
    const auto before = rt::beforeFault(network);
    s.groups[0].phasors.back() = before.voltage;
    s.groups[1].phasors.back() = before.current;
    return {s, {lineOf(network), {}, {}, false}};
}

// One fault seen by this end's currents (with its voltages), by the far
// end's currents (sent over a channel) and by their sum.
Case severalGroups() {
    const Network network = loaded();
    WaveScenario s = faultWave(network, {"BC", 0.3, 0.0});
    s.groups[0].prefix = "L ";
    s.groups[1].prefix = "L ";
    WaveGroup remote{"R ", false, {}};
    WaveGroup total{"T ", false, {}};
    remote.circuit = "REMOTE";
    total.circuit = "TOTAL";
    for (const PhaseSet& local : s.groups[1].phasors) {
        PhaseSet far{};
        PhaseSet sum{};
        for (std::size_t p = 0; p < 3; ++p) {
            far[p] = polar(-0.6 * rect(local[p]) * std::polar(1.0, 0.2));
            sum[p] = polar(rect(local[p]) + rect(far[p]));
        }
        remote.phasors.push_back(far);
        total.phasors.push_back(sum);
    }
    // The far end adds to the fault current: it rises there as it does here.
    remote.phasors[0] = scaled(s.groups[1].phasors[0], 1.0, 180.0);
    total.phasors[0] = PhaseSet{};
    s.groups.push_back(remote);
    s.groups.push_back(total);
    return {s, {lineOf(network), {}, {}, false}};
}

// A fault in a record whose B and C channels hold the system's C and B: in
// the record's names, an A-C-B record (the system's AB is the record's CA).
Case acbRecord(const char* systemType, bool rotationGiven) {
    const Network network = loaded();
    WaveScenario s = faultWave(network, {systemType, 0.4, 0.0});
    for (WaveGroup& g : s.groups) {
        for (PhaseSet& set : g.phasors) {
            std::swap(set[1], set[2]);
        }
    }
    Case c{s, {lineOf(network), {}, {}, rotationGiven}};
    return c;
}

// A transformer's grounded winding feeding a ground fault outside it: the
// three phase currents rise equally and in phase (zero sequence only) while
// the A voltage collapses.
Case zeroSequenceInfeed() {
    const Network network = loaded();
    const auto before = rt::beforeFault(network);
    const auto during = rt::duringFault(network, {"AG", 0.1, 0.0});
    PhaseSet infeed;
    for (std::size_t p = 0; p < 3; ++p) {
        infeed[p] = polar(rect(before.current[p]) + std::polar(0.9, -1.4));
    }
    WaveScenario s;
    s.seconds = 0.3;
    s.stretches = {{0.0, false}, {kChange, false}, {kClearing, false}};
    s.groups = {WaveGroup{"", true, {before.voltage, during.voltage, before.voltage}},
                WaveGroup{"", false, {before.current, infeed, before.current}}};
    return {s, {lineOf(network), {}, {}, false}};
}

// A fault at 90 % of the network's line, located on a line given as only
// 60 % of it: at 1.5 of the line given.
Case beyondTheFarEnd() {
    const Network network = loaded();
    return {faultWave(network, {"AG", 0.9, 0.0}), {lineOf(network, 0.6), {}, {}, false}};
}

// The currents' polarity reversed, as a fault behind the relay shows them.
Case behindTheRelay() {
    const Network network = loaded();
    WaveScenario s = faultWave(network, {"AG", 0.4, 0.0});
    for (PhaseSet& set : s.groups[1].phasors) {
        set = scaled(set, 1.0, 180.0);
    }
    return {s, {lineOf(network), {}, {}, false}};
}

Case selfClearing() {
    const Network network = loaded();
    return {faultWave(network, {"CA", 0.4, 0.0}, kChange, kChange + 0.01),
            {lineOf(network), {}, {}, false}};
}

// Two segments of one record, 3 s apart by their timestamps: in the first a
// BG fault at kChange, in the second (which starts 0.2 s of samples on) a
// CA fault 50 ms into it.
Case segments() {
    const Network network = loaded();
    const auto before = rt::beforeFault(network);
    const auto bg = rt::duringFault(network, {"BG", 0.4, 0.0});
    const auto ca = rt::duringFault(network, {"CA", 0.4, 0.0});
    WaveScenario s;
    s.seconds = 0.4;
    s.stretches = {{0.0, false}, {kChange, false}, {0.133, false}, {0.25, false}, {0.29, false}};
    s.groups = {
        WaveGroup{
            "", true, {before.voltage, bg.voltage, before.voltage, ca.voltage, before.voltage}},
        WaveGroup{
            "", false, {before.current, bg.current, before.current, ca.current, before.current}}};
    Case c{s, {lineOf(network), {}, {}, false}};
    c.jumps = {{200, 3.0}};
    return c;
}

using K = FaultWarningKind;

constexpr double kOneSample = kSample + 1e-9;

const Row kRows[] = {
    // Not faults, each named for what it is.
    {"load_step_is_a_load_change",
     [] { return loadStep(false); },
     {.disturbance = DisturbanceKind::LoadChange}},
    {"load_step_on_a_given_line_is_a_load_change",
     [] { return loadStep(true); },
     {.disturbance = DisturbanceKind::LoadChange}},
    {"transformer_inrush", inrush, {.disturbance = DisturbanceKind::Inrush}},
    {"motor_start", motorStart, {.disturbance = DisturbanceKind::MotorStart}},
    {"capacitor_energisation", capacitorEnergised, {.disturbance = DisturbanceKind::Energisation}},
    {"switching_elsewhere", switchingElsewhere, {.disturbance = DisturbanceKind::Switching}},
    {"steady_trigger_by_command", steadyTrigger, {}},
    // The fault's own times and windows.
    {"load_change_a_cycle_before_the_fault",
     [] { return loadChangeBeforeFault("AG", kPeriod, 5.0); },
     {.faults = {"AG"},
      .disturbance = DisturbanceKind::LoadChange,
      .inception = kChange,
      .clearing = kClearing,
      .perUnit = 0.4,
      .method = LocationMethod::Takagi,
      .warnings = {K::LoadChangeBefore}}},
    {"load_change_under_a_cycle_before_the_fault",
     [] { return loadChangeBeforeFault("CG", 0.016, 5.0); },
     {.faults = {"CG"},
      .disturbance = DisturbanceKind::LoadChange,
      .inception = kChange,
      .clearing = kClearing,
      .perUnit = 0.4,
      .perUnitTolerance = 0.01,
      .method = LocationMethod::ZeroSequence,
      .warnings = {K::LoadChangeNoCleanCycle}}},
    {"fault_at_the_first_sample",
     faultAtFirstSample,
     {.faults = {"AG"},
      .presentAtStart = true,
      .clearing = 0.083,
      .perUnit = 0.4,
      .method = LocationMethod::ZeroSequence,
      .warnings = {K::PresentAtStart}}},
    {"fault_at_the_first_sample_with_its_offset",
     faultAtFirstSampleWithOffset,
     {.faults = {"AG"},
      .presentAtStart = true,
      .clearing = 0.083,
      .perUnit = 0.4,
      .method = LocationMethod::ZeroSequence,
      .warnings = {K::PresentAtStart}}},
    {"fault_1_08_cycles_in",
     [] { return faultAt(0.0216); },
     {.faults = {"AG"},
      .inception = 0.0216,
      .clearing = 0.1016,
      .perUnit = 0.4,
      .method = LocationMethod::Takagi}},
    {"fault_0_6_cycles_in",
     [] { return faultAt(0.012); },
     {.faults = {"AG"},
      .inception = 0.012,
      .clearing = 0.092,
      .perUnit = 0.4,
      .method = LocationMethod::ZeroSequence,
      .warnings = {K::StartsInFirstCycle}}},
    {"dead_line_closed_onto_a_fault",
     [] { return deadLineOntoFault(false); },
     {.faults = {"BG"},
      .inception = kChange,
      .energised = true,
      .clearing = kChange + 0.06,
      .perUnit = 0.3,
      .method = LocationMethod::Takagi,
      .warnings = {K::EnergisedIntoFault}}},
    {"poles_opening_one_by_one",
     [] { return staggeredPoles(kClearing, 0.03); },
     {.faults = {"ABC"},
      .inception = kChange,
      .clearing = kClearing + 0.0067,
      .perUnit = 0.75,
      .method = LocationMethod::Takagi,
      .warnings = {K::PoleOpened}}},
    {"a_pole_opening_before_a_whole_window",
     [] { return staggeredPoles(kChange + 0.012, 0.0); },
     {.faults = {"ABC"}, .inception = kChange, .warnings = {K::NoWindowBeforeOpening}}},
    {"ct_saturating_10_km_in",
     [] { return saturatingCt("AG", 0.1); },
     {.faults = {"AG"},
      .inception = kChange,
      .perUnit = 0.1,
      .perUnitTolerance = 0.01,
      .warnings = {K::CtSaturation}}},
    {"ct_saturating_50_km_in",
     [] { return saturatingCt("AG", 0.5); },
     {.faults = {"AG"},
      .inception = kChange,
      .perUnit = 0.5,
      .perUnitTolerance = 0.01,
      .warnings = {K::CtSaturation}}},
    {"ct_saturating_in_an_abc_fault",
     [] { return saturatingCt("ABC", 0.5); },
     {.faults = {"ABC"},
      .inception = kChange,
      .perUnit = 0.5,
      .perUnitTolerance = 0.01,
      .warnings = {K::CtSaturation}}},
    {"evolving_ag_to_abg",
     evolving,
     {.faults = {"ABG"},
      .inception = kChange,
      .clearing = 0.243,
      .perUnit = 0.4,
      .method = LocationMethod::Takagi,
      .stages = {{"AG", kChange}, {"ABG", kChange + 2 * kPeriod}}}},
    {"ungrounded_ground_fault",
     ungrounded,
     {.faults = {"AG"},
      .inception = kChange,
      .inceptionTolerance = 0.004,
      .clearing = kClearing,
      .clearingTolerance = 0.006,
      .warnings = {K::EarthCarriesLittle}}},
    {"one_fault_in_several_groups",
     severalGroups,
     {.faults = {"BC"},
      .inception = kChange,
      .clearing = kClearing,
      .perUnit = 0.3,
      .method = LocationMethod::Takagi,
      .warnings = {K::SeenInOtherGroups, K::OtherGroupsNotLocated},
      .groups = {"L I", "R I", "T I"}}},
    {"acb_record_found_and_used",
     [] { return acbRecord("AB", false); },
     {.faults = {"CA"},
      .inception = kChange,
      .clearing = kClearing,
      .perUnit = 0.4,
      .rotationUsed = PhaseRotation::ACB,
      .rotationFound = PhaseRotation::ACB}},
    {"acb_record_with_abc_asked_for",
     [] { return acbRecord("BG", true); },
     {.faults = {"CG"},
      .inception = kChange,
      .clearing = kClearing,
      .perUnit = 0.4,
      .rotationUsed = PhaseRotation::ABC,
      .rotationFound = PhaseRotation::ACB}},
    {"zero_sequence_infeed_outside_the_object",
     zeroSequenceInfeed,
     {.faults = {"AG"},
      .inception = kChange,
      .clearing = kClearing,
      .warnings = {K::OutsideObject},
      .outsideObject = true}},
    {"beyond_the_far_end",
     beyondTheFarEnd,
     {.faults = {"AG"},
      .inception = kChange,
      .clearing = kClearing,
      .perUnit = 1.5,
      .perUnitTolerance = 0.01,
      .method = LocationMethod::Takagi,
      .warnings = {K::BeyondFarEnd}}},
    {"behind_the_relay",
     behindTheRelay,
     {.faults = {"AG"},
      .inception = kChange,
      .clearing = kClearing,
      .perUnit = -0.4,
      .perUnitTolerance = 0.2,
      .warnings = {K::BehindRelay}}},
    {"segments_each_followed_on_their_own",
     segments,
     {.faults = {"BG", "CA"}, .inception = kChange, .clearing = 0.133, .perUnit = 0.4}},
    {"half_cycle_self_clearing",
     selfClearing,
     {.faults = {"CA"},
      .inception = kChange,
      .clearing = kChange + 0.01,
      .warnings = {K::ShorterThanWindow}}},
};

INSTANTIATE_TEST_SUITE_P(Table, WhatHappened, ::testing::ValuesIn(kRows),
                         [](const auto& row) { return std::string(row.param.name); });

// --- what sags are measured against ----------------------------------------

struct ReferenceRow {
    const char* name;
    std::function<Case()> make;
    ReferenceSource source;
    PreEventProblem problem;
    /// The reference, where there is one, and the lowest sag's residual over
    /// it, where one is measured; worked out from the network when the row
    /// runs.
    std::function<std::optional<double>()> reference;
    std::function<std::optional<double>()> residualShare;
    /// Where the group is first live.
    double energisedAt = 0.0;
};

std::ostream& operator<<(std::ostream& out, const ReferenceRow& row) {
    return out << row.name;
}

class SagReferences : public ::testing::TestWithParam<ReferenceRow> {};

TEST_P(SagReferences, AreOnlyVoltagesThatAreOne) {
    const ReferenceRow& row = GetParam();
    const std::optional<double> wantReference = row.reference();
    const std::optional<double> wantShare = row.residualShare();
    const Summarised result = summarise(row.make());
    ASSERT_EQ(result.summary.references.size(), 1U);
    const VoltageReference& reference = result.summary.references.front();
    EXPECT_EQ(referenceSourceOf(reference.source), referenceSourceOf(row.source));
    EXPECT_EQ(static_cast<int>(reference.problem), static_cast<int>(row.problem));
    EXPECT_EQ(reference.value.has_value(), wantReference.has_value());
    if (reference.value && wantReference) {
        EXPECT_NEAR(*reference.value, *wantReference, 1e-3 * *wantReference);
    }
    if (!wantShare) {
        EXPECT_TRUE(result.summary.sags.empty());
        return;
    }
    // Only the sag the fault made, from when the voltage was first there: no
    // swell where the voltage came back, no sag while a line was dead.
    ASSERT_EQ(result.summary.sags.size(), 1U);
    const VoltageEvent& sag = result.summary.sags.front().event;
    EXPECT_EQ(sag.kind, VoltageEvent::Kind::Sag);
    EXPECT_GE(sag.startSeconds, row.energisedAt - kPeriod);
    EXPECT_NEAR(sag.extreme / sag.reference, *wantShare, 2e-3);
}

// A group carrying nothing but noise, its currents as well.
Case noSignal() {
    WaveScenario s;
    s.seconds = 0.2;
    s.groups = {WaveGroup{"", true, {PhaseSet{}}}, WaveGroup{"", false, {PhaseSet{}}}};
    rate(s);
    auto noise = std::make_shared<std::mt19937>(11U);
    s.bend = [noise](std::size_t, std::size_t, double, double value) {
        std::uniform_real_distribution<double> spread(-3e-5, 3e-5);
        return value + spread(*noise);
    };
    return {s, {}};
}

Case givenReference(Case c, double volts) {
    c.settings.referenceVoltage = volts;
    return c;
}

// The A voltage of the fault at the first sample, over the rating.
double faultedShare() {
    return rt::duringFault(loaded(), {"AG", 0.4, 0.0}).voltage[0].magnitude /
           (115.0 / std::sqrt(3.0));
}

std::optional<double> none() {
    return std::nullopt;
}

std::optional<double> rating() {
    return 115.0 / std::sqrt(3.0);
}

// The dead line closed onto a fault and opened again: one event from the
// close, the line dead at its end.
std::optional<double> interruption() {
    return 0.0;
}

const ReferenceRow kReferenceRows[] = {
    {"pre_event_voltage",
     [] {
         return Case{faultWave(loaded(), {"AG", 0.4, 0.0}), {}};
     },
     ReferenceSource::PreEvent, PreEventProblem::None,
     [] { return std::optional(rt::beforeFault(loaded()).voltage[0].magnitude); },
     [] {
         return std::optional(rt::duringFault(loaded(), {"AG", 0.4, 0.0}).voltage[0].magnitude /
                              rt::beforeFault(loaded()).voltage[0].magnitude);
     }},
    {"fault_at_the_first_sample_against_the_rating", faultAtFirstSample, ReferenceSource::Nominal,
     PreEventProblem::StartsInFault, rating, [] { return std::optional(faultedShare()); }},
    {"dead_line_with_no_rating", [] { return deadLineOntoFault(false); }, ReferenceSource::None,
     PreEventProblem::DeadBefore, none, none},
    {"dead_line_against_its_rating", [] { return deadLineOntoFault(true); },
     ReferenceSource::Nominal, PreEventProblem::DeadBefore, rating, interruption, kChange},
    {"dead_line_against_a_given_reference",
     [] { return givenReference(deadLineOntoFault(false), 66.4); }, ReferenceSource::Given,
     PreEventProblem::None, [] { return std::optional(66.4); }, interruption, kChange},
    {"no_signal_at_all", noSignal, ReferenceSource::None, PreEventProblem::NoSignal, none, none},
};

INSTANTIATE_TEST_SUITE_P(Table, SagReferences, ::testing::ValuesIn(kReferenceRows),
                         [](const auto& row) { return std::string(row.param.name); });

// --- the same over a grid ----------------------------------------------------

Summarised summariseOnTheLine(WaveScenario s, const Network& network) {
    return summarise({std::move(s), {lineOf(network), {}, {}, false}});
}

PhaseSet sourceVoltages(const Network& network) {
    return balanced(network.sourceKv, network.loadAngleDegrees);
}

using PoleGrid = std::tuple<const char*, double, double, double>;

class ThroughStaggeredPoles : public ::testing::TestWithParam<PoleGrid> {};

// Every type at five places, with and without load, its poles opening
// together or 3.3 and 6.7 ms apart (the faulted phases' first, each keeping
// the fault's current until it opens): the figures come from before the
// first, and place the fault within 1 % of the line.
TEST_P(ThroughStaggeredPoles, LocateFromTheWindowBeforeTheFirst) {
    const auto [type, place, stagger, loadAngle] = GetParam();
    Network network;
    network.loadAngleDegrees = loadAngle;
    const auto before = rt::beforeFault(network);
    const auto during = rt::duringFault(network, {type, place, 2.0});
    std::vector<std::size_t> order;
    for (const bool faulted : {true, false}) {
        for (std::size_t p = 0; p < 3; ++p) {
            if ((std::string(type).find(static_cast<char>('A' + p)) != std::string::npos) ==
                faulted) {
                order.push_back(p);
            }
        }
    }
    PhaseSet aOpen = during.current;
    aOpen[order[0]] = {};
    PhaseSet bOpen = aOpen;
    bOpen[order[1]] = {};
    WaveScenario s;
    s.seconds = 0.35;
    s.offsetTau = 0.03;
    const double opening = kClearing + 0.005 * place;
    s.stretches = {{0.0, false},
                   {kChange + 0.004 * place, true},
                   {opening, false},
                   {opening + stagger, false},
                   {opening + 2 * stagger, false}};
    s.groups = {WaveGroup{"",
                          true,
                          {before.voltage, during.voltage, during.voltage, during.voltage,
                           sourceVoltages(network)}},
                WaveGroup{"", false, {before.current, during.current, aOpen, bOpen, PhaseSet{}}}};
    const Summarised result = summariseOnTheLine(s, network);
    ASSERT_EQ(result.summary.faults.size(), 1U);
    const FaultFinding& fault = result.summary.faults[0];
    ASSERT_TRUE(fault.kind.has_value());
    EXPECT_EQ(fault.kind->name(), type);
    ASSERT_TRUE(fault.location.has_value());
    EXPECT_NEAR(fault.location->perUnit, place, 0.01);
    EXPECT_TRUE(result.summary.disturbances.empty());
    EXPECT_EQ(fault.stages.size(), 1U);
}

INSTANTIATE_TEST_SUITE_P(Grid, ThroughStaggeredPoles,
                         ::testing::Combine(::testing::Values("AG", "BC", "ABC", "CAG", "ABG"),
                                            ::testing::Values(0.1, 0.3, 0.5, 0.75, 0.9),
                                            ::testing::Values(0.0, 0.0033),
                                            ::testing::Values(0.0, 20.0)));

using SaturationGrid = std::tuple<const char*, double, double>;

class SaturatingCts : public ::testing::TestWithParam<SaturationGrid> {};

// A CT (of the first faulted phase) that saturates some cycles into the
// fault: from 1.5 cycles on, located from the window before, within 1 %;
// within the first cycle, where no window is clean, not located; warned of
// either way.
TEST_P(SaturatingCts, AreSeenAndTheirWindowsLeftOut) {
    const auto [type, place, cycles] = GetParam();
    const Network network = loaded();
    WaveScenario s = faultWave(network, {type, place, 0.0}, kChange, kChange + 0.16, 0.05);
    const std::size_t phase = type[0] == 'A' ? 0 : 1;
    auto ct = std::make_shared<rt::SaturatingCt>(kChange, kChange + cycles * kPeriod, kSample);
    s.bend = [ct, phase](std::size_t group, std::size_t p, double t, double value) {
        return group == 1 && p == phase ? ct->pass(t, value) : value;
    };
    const Summarised result = summariseOnTheLine(s, network);
    ASSERT_TRUE(ct->firstCut().has_value());
    ASSERT_EQ(result.summary.faults.size(), 1U);
    const FaultFinding& fault = result.summary.faults[0];
    ASSERT_TRUE(fault.detection.saturationSeconds.has_value());
    EXPECT_TRUE(fault.detection.saturated[phase]);
    const bool clean = cycles >= 1.5;
    const FaultWarningKind warning =
        clean ? FaultWarningKind::CtSaturation : FaultWarningKind::NoWindowBeforeSaturation;
    EXPECT_TRUE(std::any_of(fault.warnings.begin(), fault.warnings.end(),
                            [&](const FaultWarning& w) { return w.kind == warning; }));
    EXPECT_EQ(fault.location.has_value(), clean);
    if (clean) {
        EXPECT_NEAR(*fault.detection.saturationSeconds, *ct->firstCut(), 2 * kSample);
        ASSERT_TRUE(fault.kind.has_value());
        EXPECT_EQ(fault.kind->name(), type);
        EXPECT_NEAR(fault.location->perUnit, place, 0.01);
    }
}

INSTANTIATE_TEST_SUITE_P(Grid, SaturatingCts,
                         ::testing::Combine(::testing::Values("AG", "ABC", "BC"),
                                            ::testing::Values(0.1, 0.5, 0.9),
                                            ::testing::Values(0.5, 1.0, 1.5, 2.5, 4.0)));

using StageGrid = std::tuple<const char*, const char*, double>;

class EvolvingFaults : public ::testing::TestWithParam<StageGrid> {};

// A fault that becomes another some cycles on: two stages, each from where
// it began, located from the last.
TEST_P(EvolvingFaults, KeepEachStage) {
    const auto [first, second, cycles] = GetParam();
    const Network network = loaded();
    const auto before = rt::beforeFault(network);
    const auto one = rt::duringFault(network, {first, 0.4, 0.0});
    const auto two = rt::duringFault(network, {second, 0.4, 0.0});
    const double change = kChange + cycles * kPeriod;
    WaveScenario s;
    s.seconds = 0.45;
    s.offsetTau = 0.03;
    s.stretches = {{0.0, false}, {kChange, true}, {change, true}, {change + 0.08, false}};
    s.groups = {
        WaveGroup{"", true, {before.voltage, one.voltage, two.voltage, sourceVoltages(network)}},
        WaveGroup{"", false, {before.current, one.current, two.current, PhaseSet{}}}};
    const Summarised result = summariseOnTheLine(s, network);
    ASSERT_EQ(result.summary.faults.size(), 1U);
    const FaultFinding& fault = result.summary.faults[0];
    ASSERT_EQ(fault.stages.size(), 2U);
    EXPECT_EQ(fault.stages[0].kind->name(), first);
    EXPECT_EQ(fault.stages[1].kind->name(), second);
    EXPECT_NEAR(fault.stages[0].fromSeconds, kChange, kOneSample);
    EXPECT_NEAR(fault.stages[1].fromSeconds, change, kOneSample);
    EXPECT_EQ(fault.kind->name(), second);
    ASSERT_TRUE(fault.location.has_value());
    EXPECT_NEAR(fault.location->perUnit, 0.4, 0.005);
}

INSTANTIATE_TEST_SUITE_P(Grid, EvolvingFaults,
                         ::testing::Combine(::testing::Values("AG"),
                                            ::testing::Values("ABG", "ABC"),
                                            ::testing::Values(1.5, 2.0, 3.0, 4.5)));

INSTANTIATE_TEST_SUITE_P(MorePhases, EvolvingFaults,
                         ::testing::Values(StageGrid{"BG", "BCG", 2.0}, StageGrid{"BC", "BCG", 2.0},
                                           StageGrid{"CG", "CAG", 3.0}));

}  // namespace
}  // namespace trivane::analysis
