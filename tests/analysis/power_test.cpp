// SPDX-License-Identifier: GPL-3.0-or-later
// Power of writer-made records against figures worked out by hand from the
// definitions: a lagging and a leading load, one phase loaded alone (the
// unbalance power), both waveforms distorted by a fifth harmonic (the
// distortion powers), and a frequency off the nominal one.

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "analysis/power_stream.h"
#include "comtrade/record.h"
#include "record_writer.h"
#include "temp_dir.h"

namespace trivane::analysis {
namespace {

using recording::testing::Tone;

using PhaseTones = std::array<std::vector<Tone>, 3>;

// Balanced tones: phase B a third of a cycle behind A at each tone's order.
PhaseTones balanced(const std::vector<Tone>& a, double fundamentalHz) {
    PhaseTones phases;
    for (int p = 0; p < 3; ++p) {
        for (Tone tone : a) {
            tone.angleDegrees -= 120.0 * p * std::round(tone.frequency / fundamentalHz);
            phases[static_cast<std::size_t>(p)].push_back(tone);
        }
    }
    return phases;
}

struct Expected {
    double pa, qa;
    std::optional<double> pfa, pfb;
    double pTotal, qTotal, sTotal;
    std::optional<double> pfTotal;
    double active, harmonicActive;
    double se, se1, seN;
    double p1Positive, q1Positive, su1;
    double deI, deV, seH;
    std::optional<double> pfEffective;
};

struct PowerCase {
    const char* name;
    double frequency;
    PhaseTones voltages;  ///< kV
    PhaseTones currents;  ///< A
    GridFit fit;
    Expected expected;
};

class KnownPower : public ::testing::TestWithParam<PowerCase> {};

void expectFactor(const std::optional<double>& actual, const std::optional<double>& expected,
                  const char* name) {
    ASSERT_EQ(actual.has_value(), expected.has_value()) << name;
    if (expected) {
        EXPECT_NEAR(*actual, *expected, 1e-4) << name;
    }
}

TEST_P(KnownPower, MatchesTheDefinitionsWorkedByHand) {
    const PowerCase& c = GetParam();
    std::vector<recording::testing::WaveformChannel> channels;
    const char* phases[] = {"A", "B", "C"};
    for (std::size_t p = 0; p < 3; ++p) {
        channels.push_back({{std::string("V") + phases[p], phases[p], "kV"},
                            recording::testing::tonesOf(c.voltages[p])});
    }
    for (std::size_t p = 0; p < 3; ++p) {
        channels.push_back({{std::string("I") + phases[p], phases[p], "A"},
                            recording::testing::tonesOf(c.currents[p])});
    }
    recording::testing::TempDir dir;
    auto record = recording::testing::waveformRecord(
        channels, recording::testing::evenTimes(4800.0, 4800 / 2), comtrade::DataFormat::Float32);
    recording::testing::WriterOptions options;
    options.format = comtrade::DataFormat::Float32;
    options.rates = {{4800.0, record.values.size()}};
    const comtrade::RecordSource source =
        comtrade::openRecord(recording::testing::writeRecord(dir.path(), "power", record, options));
    recording::EstimateSettings settings;
    settings.frequencyHz = c.frequency;
    const recording::EstimateRun analysis(source, settings);
    const std::vector<PowerPair> pairs = powerPairs(analysis);
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].unit.name, "kW");
    std::vector<PowerWindow> windows;
    streamPower(analysis, pairs, [&](const PowerWindow& w) { windows.push_back(w); });
    ASSERT_GE(windows.size(), 20u);
    for (const PowerWindow& w : {windows.front(), windows.back()}) {
        EXPECT_EQ(w.fit, c.fit);
        ASSERT_TRUE(w.figures) << w.seconds;
        const PowerFigures& f = *w.figures;
        const Expected& e = c.expected;
        constexpr double kNear = 2e-4;
        EXPECT_NEAR(f.phases[0].p, e.pa, kNear);
        EXPECT_NEAR(f.phases[0].q, e.qa, kNear);
        expectFactor(f.phases[0].pf, e.pfa, "pf_a");
        expectFactor(f.phases[1].pf, e.pfb, "pf_b");
        EXPECT_NEAR(f.total.p, e.pTotal, kNear);
        EXPECT_NEAR(f.total.q, e.qTotal, kNear);
        EXPECT_NEAR(f.total.s, e.sTotal, kNear);
        expectFactor(f.total.pf, e.pfTotal, "pf_total");
        EXPECT_NEAR(f.active, e.active, kNear);
        EXPECT_NEAR(f.harmonicActive, e.harmonicActive, kNear);
        EXPECT_NEAR(f.se, e.se, kNear);
        EXPECT_NEAR(f.se1, e.se1, kNear);
        EXPECT_NEAR(f.seN, e.seN, 1e-3);
        EXPECT_NEAR(f.s1Positive.real(), e.p1Positive, kNear);
        EXPECT_NEAR(f.s1Positive.imag(), e.q1Positive, kNear);
        EXPECT_NEAR(f.su1, e.su1, 1e-3);
        EXPECT_NEAR(f.deI, e.deI, kNear);
        EXPECT_NEAR(f.deV, e.deV, kNear);
        EXPECT_NEAR(f.seH, e.seH, kNear);
        expectFactor(f.pfEffective, e.pfEffective, "pf_e");
    }
}

const double kCos30 = std::sqrt(3.0) / 2.0;
// One phase of a balanced supply loaded alone: Ie = √(2/3), Ve = 1, so
// Se = Se1 = 3√(2/3); I1+ = 1/3, so S1+ = 1 and SU1 = √(6 − 1).
const double kOnePhaseSe = 3.0 * std::sqrt(2.0 / 3.0);
// Fifth harmonics of 10 % in the voltages and 20 % in the currents, in
// phase: Ve1 = Ie1 = 1, VeH = 0.1, IeH = 0.2 (a balanced fifth is a negative
// sequence: it adds nothing to In); P = 3 (1 + 0.1 × 0.2).
const double kDistortedSe = 3.0 * std::sqrt(1.01) * std::sqrt(1.04);

INSTANTIATE_TEST_SUITE_P(
    Loads, KnownPower,
    ::testing::Values(
        PowerCase{"lagging_thirty_degrees", 50.0, balanced({{50.0, 1.0}}, 50.0),
                  balanced({{50.0, 1.0, -30.0}}, 50.0), GridFit::Direct,
                  Expected{kCos30, 0.5,        kCos30, kCos30, 3 * kCos30, 1.5,   3.0,
                           kCos30, 3 * kCos30, 0.0,    3.0,    3.0,        0.0,   3 * kCos30,
                           1.5,    0.0,        0.0,    0.0,    0.0,        kCos30}},
        PowerCase{"leading_thirty_degrees", 50.0, balanced({{50.0, 1.0}}, 50.0),
                  balanced({{50.0, 1.0, 30.0}}, 50.0), GridFit::Direct,
                  Expected{kCos30,  -0.5,       -kCos30, -kCos30, 3 * kCos30, -1.5,   3.0,
                           -kCos30, 3 * kCos30, 0.0,     3.0,     3.0,        0.0,    3 * kCos30,
                           -1.5,    0.0,        0.0,     0.0,     0.0,        -kCos30}},
        PowerCase{"one_phase_loaded", 50.0, balanced({{50.0, 1.0}}, 50.0),
                  PhaseTones{std::vector<Tone>{{50.0, 1.0}}, {}, {}}, GridFit::Direct,
                  Expected{1.0, 0.0, 1.0,         std::nullopt,     1.0, 0.0, 1.0, 1.0,
                           1.0, 0.0, kOnePhaseSe, kOnePhaseSe,      0.0, 1.0, 0.0, std::sqrt(5.0),
                           0.0, 0.0, 0.0,         1.0 / kOnePhaseSe}},
        PowerCase{"fifth_harmonic_in_both", 50.0, balanced({{50.0, 1.0}, {250.0, 0.1}}, 50.0),
                  balanced({{50.0, 1.0}, {250.0, 0.2}}, 50.0), GridFit::Direct,
                  Expected{1.0,
                           0.0,
                           1.0,
                           1.0,
                           3.0,
                           0.0,
                           3.0,
                           1.0,
                           3.06,
                           0.06,
                           kDistortedSe,
                           3.0,
                           std::sqrt(kDistortedSe* kDistortedSe - 9.0),
                           3.0,
                           0.0,
                           0.0,
                           0.6,
                           0.3,
                           0.06,
                           3.06 / kDistortedSe}},
        PowerCase{"lagging_off_nominal_interpolated", 50.3, balanced({{50.3, 1.0}}, 50.3),
                  balanced({{50.3, 1.0, -30.0}}, 50.3), GridFit::Resampled,
                  Expected{kCos30, 0.5,        kCos30, kCos30, 3 * kCos30, 1.5,   3.0,
                           kCos30, 3 * kCos30, 0.0,    3.0,    3.0,        0.0,   3 * kCos30,
                           1.5,    0.0,        0.0,    0.0,    0.0,        kCos30}}),
    [](const auto& row) { return std::string(row.param.name); });

struct UnitCase {
    const char* voltage;
    const char* current;
    const char* name;
    bool known;
};

class PowerUnits : public ::testing::TestWithParam<UnitCase> {};

TEST_P(PowerUnits, AreTheProductOfTheChannelsUnits) {
    const UnitCase& c = GetParam();
    const PowerUnit unit = powerUnitOf(c.voltage, c.current);
    EXPECT_EQ(unit.name, c.name);
    EXPECT_EQ(unit.known, c.known);
}

INSTANTIATE_TEST_SUITE_P(
    Units, PowerUnits,
    ::testing::Values(UnitCase{"kV", "A", "kW", true}, UnitCase{"V", "kA", "kW", true},
                      UnitCase{"kV", "kA", "MW", true}, UnitCase{"V", "A", "W", true},
                      UnitCase{"pu", "A", "pu*A", false}, UnitCase{"kV", "%", "kV*%", false}),
    [](const auto& row) {
        std::string name = std::string(row.param.voltage) + "_" + row.param.current;
        for (char& ch : name) {
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        }
        return name;
    });

}  // namespace
}  // namespace trivane::analysis
