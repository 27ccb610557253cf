// SPDX-License-Identifier: GPL-3.0-or-later
// The loop impedances and the zones they enter, on records written from a
// solved two-source network: a bolted fault shows the line up to it on its
// faulted loops, the healthy loops stay out among the load, and zones of
// known reach are entered or not as the fault's place says.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/event_summary.h"
#include "analysis/loop_impedance.h"
#include "analysis/zones.h"
#include "comtrade/record.h"
#include "fault_network.h"
#include "record_writer.h"
#include "temp_dir.h"

namespace trivane::analysis {
namespace {

using recording::testing::beforeFault;
using recording::testing::Complex;
using recording::testing::duringFault;
using recording::testing::FaultCase;
using recording::testing::Network;
using recording::testing::WaveGroup;
using recording::testing::WaveScenario;

constexpr double kFrequency = 50.0;
constexpr double kCycle = 1.0 / kFrequency;
constexpr double kInception = 0.103;
constexpr double kClearing = 0.183;

using PhaseSet = std::array<Phasor, 3>;

PhaseSet balanced(double magnitude, double angle) {
    return {{{magnitude, angle}, {magnitude, angle - 120.0}, {magnitude, angle + 120.0}}};
}

double degrees(Complex z) {
    return std::arg(z) * 180.0 / std::numbers::pi;
}

// The network's sending end before, during and after the fault (breaker
// open: the bus back at the source's voltage, no current), in kV and kA.
WaveScenario faultScenario(const Network& network, const FaultCase& fault) {
    WaveScenario s;
    s.seconds = 0.3;
    s.rate = 1000.0;
    s.offsetTau = 0.0;
    s.stretches = {{0.0, false}, {kInception, false}, {kClearing, false}};
    const auto before = beforeFault(network);
    const auto during = duringFault(network, fault);
    s.groups = {WaveGroup{"",
                          true,
                          {before.voltage, during.voltage,
                           balanced(network.sourceKv, network.loadAngleDegrees)}},
                WaveGroup{"", false, {before.current, during.current, PhaseSet{}}}};
    return s;
}

// Every window's loops of the record's one current group.
std::vector<LoopWindow> loopWindows(const WaveScenario& scenario,
                                    const std::optional<GroundCompensation>& compensation,
                                    comtrade::DataFormat format = comtrade::DataFormat::Binary32) {
    recording::testing::TempDir dir;
    recording::testing::WriterRecord record = recording::testing::waveRecord(scenario, format);
    recording::testing::WriterOptions options;
    options.format = format;
    options.frequency = scenario.frequency;
    options.rates = {{scenario.rate, record.values.size()}};
    const std::string path = recording::testing::writeRecord(dir.path(), "loops", record, options);
    const comtrade::RecordSource source = comtrade::openRecord(path);
    recording::EstimateSettings settings;
    settings.step = {recording::WindowStep::Kind::Samples, 5};  // a quarter cycle
    const recording::EstimateRun analysis(source, settings);
    std::vector<LoopWindow> windows;
    runLoopImpedances(analysis, compensation,
                      [&](const LoopWindow& window) { windows.push_back(window); });
    return windows;
}

LineModel lineOf(const Network& network) {
    return {network.lineZ1, network.lineZ0, 80.0, "km"};
}

FaultKind kindNamed(std::string_view name) {
    FaultKind kind;
    for (const char c : name) {
        if (c == 'G') {
            kind.ground = true;
        } else {
            kind.phases[static_cast<std::size_t>(c - 'A')] = true;
        }
    }
    return kind;
}

// The loops the fault leaves alone: those of the phases it does not involve.
std::vector<Loop> healthyLoops(const FaultKind& kind) {
    std::vector<Loop> loops;
    for (std::size_t p = 0; p < 3; ++p) {
        if (!kind.phases[p]) {
            loops.push_back(kLoops[p]);
        }
        if (!kind.phases[p] && !kind.phases[(p + 1) % 3]) {
            loops.push_back(kLoops[3 + p]);
        }
    }
    return loops;
}

// Of those, the ones no fault current flows through: the loop between the
// two sound phases of a ground fault, the sound phase's ground loop of a
// fault between phases alone. They keep showing the load.
std::vector<Loop> loadLoops(const FaultKind& kind) {
    std::vector<Loop> loops;
    for (const Loop loop : healthyLoops(kind)) {
        if (isGroundLoop(loop) != kind.ground) {
            loops.push_back(loop);
        }
    }
    return loops;
}

// --- a bolted fault's loops -------------------------------------------------

struct BoltedRow {
    const char* type;
    double distance;
    double loadAngle;
    comtrade::DataFormat format;
};

std::ostream& operator<<(std::ostream& out, const BoltedRow& row) {
    return out << row.type << " at " << row.distance << " load " << row.loadAngle;
}

class BoltedFaults : public ::testing::TestWithParam<BoltedRow> {};

// With no fault resistance the faulted loop's voltage at the fault is zero,
// so its impedance is the line up to the fault whatever the load and the
// sources; what is left is the estimate's.
TEST_P(BoltedFaults, ShowTheLineUpToTheFaultAndLeaveTheHealthyLoopsAmongTheLoad) {
    const BoltedRow& row = GetParam();
    Network network;
    network.loadAngleDegrees = row.loadAngle;
    const FaultKind kind = kindNamed(row.type);
    const std::vector<LoopWindow> windows =
        loopWindows(faultScenario(network, {row.type, row.distance, 0.0}),
                    GroundCompensation::ofLine(lineOf(network)), row.format);
    const Complex expected = row.distance * network.lineZ1;
    // A zone reaching half as far again as the line: no healthy loop may
    // come into it.
    const ZoneCharacteristic overreach{
        "Z3", ZoneLoops::Both,
        MhoShape{1.5 * std::abs(network.lineZ1), degrees(network.lineZ1), 0.0}};
    LoopValues load;
    int checked = 0;
    for (const LoopWindow& window : windows) {
        const double after = window.seconds - kInception;
        if (after < 0.0) {
            load = window.impedances;
        }
        if (after >= kCycle && after <= 2 * kCycle) {
            for (const Loop loop : faultedLoops(kind)) {
                const auto& z = window.impedances[static_cast<std::size_t>(loop)];
                ASSERT_TRUE(z.has_value()) << loopName(loop) << " at " << window.seconds;
                EXPECT_LE(std::abs(*z - expected), 0.01 * std::abs(expected))
                    << loopName(loop) << " at " << window.seconds << ": " << *z << " for "
                    << expected;
                ++checked;
            }
        }
        if (window.seconds > kClearing + kCycle) {
            // The breaker is open: no current, no impedance.
            for (const auto& z : window.impedances) {
                EXPECT_FALSE(z.has_value()) << window.seconds << ": " << *z;
            }
            continue;
        }
        if (after < 0.0) {
            continue;
        }
        for (const Loop loop : healthyLoops(kind)) {
            const auto& z = window.impedances[static_cast<std::size_t>(loop)];
            if (z) {
                EXPECT_FALSE(overreach.contains(*z))
                    << loopName(loop) << " at " << window.seconds << ": " << *z;
            }
        }
        if (row.loadAngle == 0.0 || window.seconds > kClearing) {
            continue;
        }
        for (const Loop loop : loadLoops(kind)) {
            const auto& before = load[static_cast<std::size_t>(loop)];
            const auto& z = window.impedances[static_cast<std::size_t>(loop)];
            ASSERT_TRUE(before && z) << loopName(loop) << " at " << window.seconds;
            EXPECT_LE(std::abs(*z - *before), 0.01 * std::abs(*before))
                << loopName(loop) << " at " << window.seconds << ": " << *z << " after " << *before;
        }
    }
    EXPECT_GT(checked, 0);
}

std::vector<BoltedRow> boltedRows() {
    std::vector<BoltedRow> rows;
    for (const char* type : {"AG", "BG", "CG", "AB", "BC", "CA", "ABG", "BCG", "CAG", "ABC"}) {
        rows.push_back({type, 0.1, 20.0, comtrade::DataFormat::Binary32});
        rows.push_back({type, 0.5, 0.0, comtrade::DataFormat::Binary32});
        rows.push_back({type, 0.95, 20.0, comtrade::DataFormat::Binary});
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(EveryType, BoltedFaults, ::testing::ValuesIn(boltedRows()),
                         [](const auto& row) {
                             return std::string(row.param.type) + "_at_" +
                                    std::to_string(static_cast<int>(row.param.distance * 100)) +
                                    (row.param.loadAngle > 0 ? "_loaded" : "_no_load") +
                                    (row.param.format == comtrade::DataFormat::Binary ? "_16bit"
                                                                                      : "");
                         });

// --- zones ------------------------------------------------------------------

struct ReachRow {
    const char* name;
    FaultCase fault;
    ZoneCharacteristic zone;
    bool entered;
};

std::ostream& operator<<(std::ostream& out, const ReachRow& row) {
    return out << row.name;
}

class ZoneReach : public ::testing::TestWithParam<ReachRow> {};

// The zone is entered within a cycle and a quarter of the inception, on the
// fault's own loop, and left within a cycle of the clearing; a fault beyond
// the reach comes into it on no loop at any time.
TEST_P(ZoneReach, IsEnteredByTheFaultedLoopOnlyWithinItsReach) {
    const ReachRow& row = GetParam();
    Network network;
    network.loadAngleDegrees = 15.0;
    const std::vector<LoopWindow> windows =
        loopWindows(faultScenario(network, row.fault), GroundCompensation::ofLine(lineOf(network)));
    const ZoneSettings settings({row.zone});
    ZoneTimer timer(settings, 1);
    for (const LoopWindow& window : windows) {
        timer.take(window);
    }
    const std::vector<ZoneEntry> entries = timer.entries();
    if (!row.entered) {
        EXPECT_TRUE(entries.empty())
            << loopName(entries.front().loop) << " entered at " << entries.front().enteredSeconds;
        return;
    }
    // The loops of the faulted phases that the fault is not on may see it
    // too (a close fault between phases on their ground loops); a healthy
    // loop may not.
    const FaultKind kind = kindNamed(row.fault.type);
    const std::vector<Loop> healthy = healthyLoops(kind);
    for (const Loop loop : faultedLoops(kind)) {
        const auto entry = std::find_if(entries.begin(), entries.end(),
                                        [loop](const ZoneEntry& e) { return e.loop == loop; });
        ASSERT_NE(entry, entries.end()) << loopName(loop);
        EXPECT_EQ(entry->zone, row.zone.zone);
        EXPECT_GT(entry->enteredSeconds, kInception);
        EXPECT_LE(entry->enteredSeconds, kInception + 1.25 * kCycle);
        ASSERT_TRUE(entry->leftSeconds.has_value());
        EXPECT_GT(*entry->leftSeconds, kClearing);
        EXPECT_LE(*entry->leftSeconds, kClearing + kCycle);
    }
    for (const ZoneEntry& entry : entries) {
        EXPECT_EQ(std::find(healthy.begin(), healthy.end(), entry.loop), healthy.end())
            << loopName(entry.loop) << " entered at " << entry.enteredSeconds;
    }
}

ZoneCharacteristic mhoOf(const char* name, ZoneLoops loops, double share) {
    const Network network;
    return {name, loops, MhoShape{share * std::abs(network.lineZ1), degrees(network.lineZ1), 0.0}};
}

ZoneCharacteristic quadOf(const char* name, ZoneLoops loops, double share, double resistive) {
    const Network network;
    return {
        name, loops,
        QuadrilateralShape{share * network.lineZ1.imag(), resistive, degrees(network.lineZ1), 0.0}};
}

INSTANTIATE_TEST_SUITE_P(
    KnownLine, ZoneReach,
    ::testing::Values(
        ReachRow{"mho_80_AG_at_40", {"AG", 0.4, 0.0}, mhoOf("Z1", ZoneLoops::Both, 0.8), true},
        ReachRow{"mho_80_AG_at_90", {"AG", 0.9, 0.0}, mhoOf("Z1", ZoneLoops::Both, 0.8), false},
        ReachRow{"mho_80_BC_at_40", {"BC", 0.4, 0.0}, mhoOf("Z1", ZoneLoops::Both, 0.8), true},
        ReachRow{"mho_80_BC_at_90", {"BC", 0.9, 0.0}, mhoOf("Z1", ZoneLoops::Both, 0.8), false},
        ReachRow{"mho_80_CAG_at_40", {"CAG", 0.4, 0.0}, mhoOf("Z1", ZoneLoops::Both, 0.8), true},
        ReachRow{"mho_80_ABC_at_90", {"ABC", 0.9, 0.0}, mhoOf("Z1", ZoneLoops::Both, 0.8), false},
        ReachRow{"mho_80_phase_only_AG_at_40",
                 {"AG", 0.4, 0.0},
                 mhoOf("Z1", ZoneLoops::Phase, 0.8),
                 false},
        ReachRow{"mho_80_AG_20_ohm_at_50",
                 {"AG", 0.5, 20.0},
                 mhoOf("Z1", ZoneLoops::Ground, 0.8),
                 false},
        ReachRow{"quad_80_AG_10_ohm_at_50",
                 {"AG", 0.5, 10.0},
                 quadOf("Z1", ZoneLoops::Ground, 0.8, 40.0),
                 true},
        ReachRow{"quad_80_AG_20_ohm_at_50",
                 {"AG", 0.5, 20.0},
                 quadOf("Z1", ZoneLoops::Ground, 0.8, 40.0),
                 true},
        ReachRow{"quad_80_narrow_AG_10_ohm_at_50",
                 {"AG", 0.5, 10.0},
                 quadOf("Z1", ZoneLoops::Ground, 0.8, 5.0),
                 false},
        ReachRow{"quad_80_AG_10_ohm_at_90",
                 {"AG", 0.9, 10.0},
                 quadOf("Z1", ZoneLoops::Ground, 0.8, 40.0),
                 false}),
    [](const auto& row) { return std::string(row.param.name); });

// --- the loops from one window's phasors -----------------------------------

// A bolted ground fault at m on a line whose zero-sequence angle is not its
// positive-sequence one: V = m·(Z1·I + (Z0 − Z1)·I0) for any currents. Each
// form of the compensation that describes that line finds m·Z1.
TEST(GroundCompensation, EveryFormOfTheLinesOwnFindsABoltedFault) {
    const Complex z1{3.0, 30.0};
    const Complex z0{20.0, 95.0};
    const double m = 0.6;
    const std::array<Complex, 3> currents{Complex{4.0, -7.0}, Complex{-1.5, 0.4},
                                          Complex{0.3, 1.1}};
    const Complex i0 = (currents[0] + currents[1] + currents[2]) / 3.0;
    std::array<Complex, 3> voltages;
    for (std::size_t p = 0; p < 3; ++p) {
        voltages[p] = m * (z1 * currents[p] + (z0 - z1) * i0);
    }
    const struct {
        const char* name;
        GroundCompensation compensation;
    } forms[] = {
        {"line", GroundCompensation::ofLine({z1, z0, 1.0, ""})},
        {"k0", GroundCompensation::ofK0((z0 - z1) / (3.0 * z1))},
        {"RE/RL and XE/XL",
         GroundCompensation::ofSeparate((z0.real() - z1.real()) / (3 * z1.real()),
                                        (z0.imag() - z1.imag()) / (3 * z1.imag()))},
    };
    for (const auto& form : forms) {
        const LoopValues loops = loopImpedances(voltages, currents, form.compensation, 0.0);
        for (const Loop loop : {Loop::AG, Loop::BG, Loop::CG}) {
            const auto& z = loops[static_cast<std::size_t>(loop)];
            ASSERT_TRUE(z.has_value()) << form.name << " " << loopName(loop);
            EXPECT_NEAR(std::abs(*z - m * z1), 0.0, 1e-9 * std::abs(z1))
                << form.name << " " << loopName(loop) << ": " << *z;
        }
    }
    // A k0 of the reactances alone, taken for the whole impedance's, errs
    // wherever Z0's angle differs: the forms are not interchangeable.
    const LoopValues wrong =
        loopImpedances(voltages, currents,
                       GroundCompensation::ofK0((z0.imag() - z1.imag()) / (3 * z1.imag())), 0.0);
    EXPECT_GT(std::abs(*wrong[0] - m * z1), 0.01 * std::abs(z1));
}

TEST(LoopImpedances, NeedACurrentAboveTheFloorAndACompensationForTheGroundLoops) {
    const std::array<Complex, 3> voltages{Complex{60.0, 0.0}, Complex{-30.0, -52.0},
                                          Complex{-30.0, 52.0}};
    // Phase B's current is small; A's and C's are not.
    const std::array<Complex, 3> currents{Complex{1.0, -0.2}, Complex{0.03, 0.0},
                                          Complex{-0.5, 0.8}};
    const LoopValues without = loopImpedances(voltages, currents, std::nullopt, 0.1);
    EXPECT_FALSE(without[0] || without[1] || without[2]) << "ground loops need k0";
    const LoopValues loops = loopImpedances(voltages, currents, GroundCompensation::ofK0(0.0), 0.1);
    EXPECT_TRUE(loops[static_cast<std::size_t>(Loop::AG)].has_value());
    EXPECT_FALSE(loops[static_cast<std::size_t>(Loop::BG)].has_value());
    EXPECT_TRUE(loops[static_cast<std::size_t>(Loop::CG)].has_value());
    EXPECT_NEAR(std::abs(*loops[static_cast<std::size_t>(Loop::CA)] -
                         (voltages[2] - voltages[0]) / (currents[2] - currents[0])),
                0.0, 1e-12);
    const LoopValues quiet = loopImpedances(voltages, {}, GroundCompensation::ofK0(0.5), 0.0);
    for (const auto& z : quiet) {
        EXPECT_FALSE(z.has_value());
    }
}

struct UnitRow {
    const char* name;
    const char* voltageUnit;
    const char* currentUnit;
    double ohmsPerRatio;
    bool inOhms;
};

class LoopUnits : public ::testing::TestWithParam<UnitRow> {};

TEST_P(LoopUnits, GiveOhmsFromAnyPrefixAndSaySoWhereTheyCannot) {
    const UnitRow& row = GetParam();
    Network network;
    recording::testing::WriterRecord record = recording::testing::waveRecord(
        faultScenario(network, {"AG", 0.5, 0.0}), comtrade::DataFormat::Binary32);
    for (std::size_t c = 0; c < 6; ++c) {
        record.analog[c].unit = c < 3 ? row.voltageUnit : row.currentUnit;
    }
    recording::testing::TempDir dir;
    recording::testing::WriterOptions options;
    options.rates = {{1000.0, record.values.size()}};
    const comtrade::RecordSource source =
        comtrade::openRecord(recording::testing::writeRecord(dir.path(), "units", record, options));
    const recording::EstimateRun analysis(source, {});
    const std::vector<LoopSource> sources = loopSources(analysis);
    ASSERT_EQ(sources.size(), 1U);
    EXPECT_EQ(analysis.groups()[sources[0].currentGroup].quantity, recording::Quantity::Current);
    EXPECT_EQ(analysis.groups()[sources[0].voltageGroup].quantity, recording::Quantity::Voltage);
    EXPECT_DOUBLE_EQ(sources[0].ohmsPerRatio, row.ohmsPerRatio);
    EXPECT_EQ(sources[0].inOhms, row.inOhms);
}

INSTANTIATE_TEST_SUITE_P(Units, LoopUnits,
                         ::testing::Values(UnitRow{"kV_kA", "kV", "kA", 1.0, true},
                                           UnitRow{"kV_A", "kV", "A", 1000.0, true},
                                           UnitRow{"V_kA", "V", "kA", 0.001, true},
                                           UnitRow{"V_A", "V", "A", 1.0, true},
                                           UnitRow{"current_unit_blank", "kV", "", 1000.0, false},
                                           UnitRow{"blank", "", "", 1.0, false}),
                         [](const auto& row) { return std::string(row.param.name); });

// --- the zones' shapes and settings ------------------------------------------

struct ShapeRow {
    const char* name;
    ZoneCharacteristic zone;
    Complex z;
    bool inside;
};

class ZoneShapes : public ::testing::TestWithParam<ShapeRow> {};

TEST_P(ZoneShapes, HoldThePointsWithinTheirEdges) {
    const ShapeRow& row = GetParam();
    EXPECT_EQ(row.zone.contains(row.z), row.inside) << row.z;
}

const ZoneCharacteristic kOffsetMho{"Z1", ZoneLoops::Both, MhoShape{10.0, 90.0, 2.0}};
const ZoneCharacteristic kSquareQuad{"Z1", ZoneLoops::Both,
                                     QuadrilateralShape{10.0, 5.0, 90.0, 0.0}};
const ZoneCharacteristic kTiltedQuad{"Z1", ZoneLoops::Both,
                                     QuadrilateralShape{10.0, 5.0, 75.0, -10.0}};

INSTANTIATE_TEST_SUITE_P(
    Edges, ZoneShapes,
    ::testing::Values(ShapeRow{"mho_below_reach", kOffsetMho, {0.0, 9.9}, true},
                      ShapeRow{"mho_beyond_reach", kOffsetMho, {0.0, 10.1}, false},
                      ShapeRow{"mho_within_offset", kOffsetMho, {0.0, -1.9}, true},
                      ShapeRow{"mho_behind_offset", kOffsetMho, {0.0, -2.1}, false},
                      ShapeRow{"mho_widest_inside", kOffsetMho, {5.9, 4.0}, true},
                      ShapeRow{"mho_widest_outside", kOffsetMho, {6.1, 4.0}, false},
                      ShapeRow{"quad_corner_inside", kSquareQuad, {4.9, 9.9}, true},
                      ShapeRow{"quad_right_of_blinder", kSquareQuad, {5.1, 5.0}, false},
                      ShapeRow{"quad_above_reactance", kSquareQuad, {0.0, 10.1}, false},
                      ShapeRow{"quad_left_inside", kSquareQuad, {-4.9, 5.0}, true},
                      ShapeRow{"quad_just_below_r_axis", kSquareQuad, {1.0, -0.1}, true},
                      ShapeRow{"quad_below_directional", kSquareQuad, {1.0, -0.5}, false},
                      ShapeRow{"quad_tilt_lowers_the_top", kTiltedQuad, {4.0, 9.5}, false},
                      ShapeRow{"quad_tilt_keeps_the_middle", kTiltedQuad, {1.0, 9.5}, true},
                      ShapeRow{"quad_blinder_follows_line", kTiltedQuad, {7.0, 8.0}, true},
                      ShapeRow{"quad_beyond_slanted_blinder", kTiltedQuad, {7.3, 8.0}, false}),
    [](const auto& row) { return std::string(row.param.name); });

// The outline a picture draws is the region the zone holds.
TEST(ZoneShapes, OutlineAQuadrilateralByItsFourCorners) {
    const auto& quad = std::get<QuadrilateralShape>(kSquareQuad.shape);
    std::vector<Complex> corners = outlineOf(quad);
    ASSERT_EQ(corners.size(), 4U);
    const double low = 5.0 * std::tan(kDirectionalDegrees * std::numbers::pi / 180.0);
    for (const Complex expected :
         {Complex{5.0, 10.0}, Complex{-5.0, 10.0}, Complex{-5.0, low}, Complex{5.0, -low}}) {
        const auto found = std::find_if(corners.begin(), corners.end(),
                                        [&](Complex c) { return std::abs(c - expected) < 1e-9; });
        EXPECT_NE(found, corners.end()) << expected;
    }
    const Complex middle = (corners[0] + corners[1] + corners[2] + corners[3]) / 4.0;
    EXPECT_TRUE(kSquareQuad.contains(middle));
}

struct SettingRow {
    const char* name;
    std::vector<ZoneCharacteristic> zones;
    const char* message;
};

class ZoneSettingErrors : public ::testing::TestWithParam<SettingRow> {};

TEST_P(ZoneSettingErrors, SayWhichZoneAndWhy) {
    const SettingRow& row = GetParam();
    try {
        const ZoneSettings settings(row.zones);
        FAIL() << "taken";
    } catch (const ZoneError& error) {
        EXPECT_STREQ(error.what(), row.message);
    }
}

std::vector<ZoneCharacteristic> sixZones() {
    std::vector<ZoneCharacteristic> zones;
    for (const char* name : {"Z1", "Z2", "Z3", "Z4", "Z5", "Z6"}) {
        zones.push_back({name, ZoneLoops::Both, MhoShape{10.0, 80.0, 0.0}});
    }
    return zones;
}

INSTANTIATE_TEST_SUITE_P(
    Refused, ZoneSettingErrors,
    ::testing::Values(
        SettingRow{"no_reach",
                   {{"Z1", ZoneLoops::Both, MhoShape{0.0, 80.0, 0.0}}},
                   "zone Z1 (both): the reach must be a positive number of ohms"},
        SettingRow{"reach_not_a_number",
                   {{"Z1", ZoneLoops::Both, MhoShape{std::nan(""), 80.0, 0.0}}},
                   "zone Z1 (both): the reach must be a positive number of ohms"},
        SettingRow{"negative_offset",
                   {{"Z1", ZoneLoops::Phase, MhoShape{10.0, 80.0, -1.0}}},
                   "zone Z1 (phase): the offset must be 0 or a positive number of ohms"},
        SettingRow{"mho_angle",
                   {{"Z1", ZoneLoops::Both, MhoShape{10.0, 190.0, 0.0}}},
                   "zone Z1 (both): the characteristic angle must lie between 0 and 180 degrees"},
        SettingRow{"no_resistive_reach",
                   {{"Z2", ZoneLoops::Ground, QuadrilateralShape{10.0, 0.0, 80.0, 0.0}}},
                   "zone Z2 (ground): the resistive reach must be a positive number of ohms"},
        SettingRow{"tilt",
                   {{"Z2", ZoneLoops::Ground, QuadrilateralShape{10.0, 5.0, 80.0, 95.0}}},
                   "zone Z2 (ground): the tilt must lie between -90 and 90 degrees"},
        SettingRow{"two_for_the_ground_loops",
                   {{"Z1", ZoneLoops::Ground, MhoShape{10.0, 80.0, 0.0}},
                    {"Z1", ZoneLoops::Both, QuadrilateralShape{10.0, 5.0, 80.0, 0.0}}},
                   "zone Z1 has two characteristics for its ground loops"},
        SettingRow{"six_zones", sixZones(), "6 zones: a relay's settings hold at most 5"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ZoneSettings, TakeAGroundAndAPhaseCharacteristicForOneZone) {
    const ZoneSettings settings({{"Z1", ZoneLoops::Ground, MhoShape{10.0, 80.0, 0.0}},
                                 {"Z1", ZoneLoops::Phase, QuadrilateralShape{8.0, 4.0, 80.0, 0.0}},
                                 {"Z2", ZoneLoops::Both, MhoShape{20.0, 80.0, 0.0}}});
    EXPECT_EQ(settings.zones(), (std::vector<std::string>{"Z1", "Z2"}));
    // A point in the mho but beyond the quadrilateral's blinder: Z1 for the
    // ground loops only.
    LoopWindow window;
    window.seconds = 0.5;
    window.impedances.fill(Complex{5.5, 6.0});
    ZoneTimer timer(settings, 1);
    timer.take(window);
    std::vector<std::string> entered;
    for (const ZoneEntry& entry : timer.entries()) {
        entered.push_back(std::string(loopName(entry.loop)) + " " + entry.zone);
    }
    EXPECT_EQ(entered, (std::vector<std::string>{"AG Z1", "AG Z2", "BG Z1", "BG Z2", "CG Z1",
                                                 "CG Z2", "AB Z2", "BC Z2", "CA Z2"}));
}

}  // namespace
}  // namespace trivane::analysis
