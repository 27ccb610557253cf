// SPDX-License-Identifier: GPL-3.0-or-later
// trivane-cli --impedance, --zones and --rx-svg from outside the process, on
// a record written from a bolted fault on a known line, and the zones file's
// two forms.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fault_network.h"
#include "record_writer.h"
#include "tests/formats/svg_reading.h"
#include "tests/tools/cli_process.h"
#include "tests/tools/temporary_file.h"
#include "tools/cli/zone_file.h"

namespace {

namespace fs = std::filesystem;
namespace rt = trivane::recording::testing;
using trivane::cli::test::contentOf;
using trivane::cli::test::linesOf;
using trivane::cli::test::ProcessRun;
using trivane::cli::test::runCli;
using trivane::comtrade::DataFormat;

constexpr double kInception = 0.103;
constexpr double kClearing = 0.183;
constexpr double kCycle = 0.02;
constexpr double kDistance = 0.4;

std::string polar(std::complex<double> z) {
    return std::to_string(std::abs(z)) + "@" +
           std::to_string(std::arg(z) * 180.0 / 3.141592653589793);
}

class ImpedanceCli : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = trivane::cli::test::testFolder("trivane_impedance_" + std::string(info->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        network_.loadAngleDegrees = 20.0;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A bolted fault between B and C, 40 % down the line, cleared 80 ms on;
    // the currents alone where `withVoltages` is false.
    std::string writeFault(bool withVoltages = true) const {
        const auto before = rt::beforeFault(network_);
        const auto during = rt::duringFault(network_, {"BC", kDistance, 0.0});
        rt::WaveScenario s;
        s.seconds = 0.3;
        s.stretches = {{0.0, false}, {kInception, false}, {kClearing, false}};
        if (withVoltages) {
            s.groups.push_back({"", true, {before.voltage, during.voltage, before.voltage}});
        }
        s.groups.push_back({"", false, {before.current, during.current, {}}});
        rt::WriterRecord record = rt::waveRecord(s, DataFormat::Binary32);
        rt::WriterOptions options;
        options.format = DataFormat::Binary32;
        options.rates = {{1000.0, record.values.size()}};
        return rt::writeRecord(dir_.string(), "fault", record, options);
    }

    std::vector<std::string> withLine(std::vector<std::string> arguments) const {
        for (const std::string& option :
             {std::string("--line-z1"), polar(network_.lineZ1), std::string("--line-z0"),
              polar(network_.lineZ0), std::string("--line-length"), std::string("80 km")}) {
            arguments.push_back(option);
        }
        return arguments;
    }

    // An 80 % mho for every loop and a quadrilateral for the ground loops.
    std::string writeZones() const {
        const double angle = std::arg(network_.lineZ1) * 180.0 / 3.141592653589793;
        const std::string path = (dir_ / "zones.txt").string();
        trivane::cli::test::writeFile(path, "# the line's first zone\nZ1 both mho " +
                                                std::to_string(0.8 * std::abs(network_.lineZ1)) +
                                                " " + std::to_string(angle) +
                                                "\nZ2 ground quad 48 30 " + std::to_string(angle) +
                                                " -3\n");
        return path;
    }

    ProcessRun run(const std::vector<std::string>& arguments) const {
        return runCli(dir_, arguments);
    }

    fs::path dir_;
    rt::Network network_;
};

TEST_F(ImpedanceCli, RowsGiveEachLoopAndNothingWhereTheCurrentHasGone) {
    const std::string path = writeFault();
    const ProcessRun csv =
        run(withLine({"--recording", path, "--impedance", "-f", "csv", "-p", "4"}));
    ASSERT_EQ(csv.code, 0) << csv.err;
    const std::vector<std::string> lines = linesOf(csv.out);
    ASSERT_GT(lines.size(), 10U);
    EXPECT_EQ(lines[0],
              "time_s,group,z_ag_r_ohm,z_ag_x_ohm,z_bg_r_ohm,z_bg_x_ohm,z_cg_r_ohm,z_cg_x_ohm,"
              "z_ab_r_ohm,z_ab_x_ohm,z_bc_r_ohm,z_bc_x_ohm,z_ca_r_ohm,z_ca_x_ohm");

    const ProcessRun json = run(withLine({"--recording", path, "--impedance", "-f", "json"}));
    ASSERT_EQ(json.code, 0) << json.err;
    const std::complex<double> expected = kDistance * network_.lineZ1;
    int during = 0;
    int cleared = 0;
    for (const std::string& line : linesOf(json.out)) {
        const auto row = nlohmann::json::parse(line);
        const double t = row.at("time_s").get<double>();
        EXPECT_EQ(row.at("group"), "I");
        if (t - kInception >= kCycle && t - kInception <= 2 * kCycle) {
            const std::complex<double> z{row.at("z_bc_r_ohm").get<double>(),
                                         row.at("z_bc_x_ohm").get<double>()};
            EXPECT_LE(std::abs(z - expected), 0.01 * std::abs(expected)) << t << ": " << z;
            ++during;
        }
        if (t > kClearing + kCycle) {
            for (const char* key : {"z_ag_r_ohm", "z_bc_x_ohm", "z_ca_r_ohm"}) {
                EXPECT_TRUE(row.at(key).is_null()) << t << " " << key;
            }
            ++cleared;
        }
    }
    EXPECT_GT(during, 0);
    EXPECT_GT(cleared, 0);
}

TEST_F(ImpedanceCli, ARecordWithoutVoltagesHasNoLoops) {
    const std::string path = writeFault(false);
    const ProcessRun rows = run({"--recording", path, "--impedance", "--k0", "0.67@0"});
    EXPECT_EQ(rows.code, 4);
    EXPECT_EQ(rows.err, "trivane-cli: " + path +
                            ": no current group has a voltage group to go with: there are no "
                            "loops\n");
    EXPECT_TRUE(rows.out.empty());
    // The summary still stands; the zones say why they hold nothing.
    const ProcessRun summary = run({"--recording", path, "--summary", "-f", "json", "--zones",
                                    writeZones(), "--k0", "0.67@0"});
    ASSERT_EQ(summary.code, 0) << summary.err;
    const auto zones = nlohmann::json::parse(summary.out).at("zones");
    EXPECT_TRUE(zones.at("entries").empty());
    EXPECT_EQ(zones.at("notes"),
              nlohmann::json::array(
                  {"no current group has a voltage group to go with: there are no loops"}));
}

TEST_F(ImpedanceCli, SummaryGivesTheZoneEntriesAndTheDiagramDrawsThem) {
    const std::string path = writeFault();
    const std::string picture = (dir_ / "rx.svg").string();
    const ProcessRun result = run(withLine({"--recording", path, "--summary", "-f", "json",
                                            "--zones", writeZones(), "--rx-svg", picture}));
    ASSERT_EQ(result.code, 0) << result.err;
    const auto zones = nlohmann::json::parse(result.out).at("zones");
    EXPECT_NEAR(zones.at("window_step_s").get<double>(), kCycle / 4, 1e-9);
    bool bcInZ1 = false;
    for (const auto& entry : zones.at("entries")) {
        EXPECT_EQ(entry.at("group"), "I");
        // A fault between phases has no business in a zone of the ground
        // loop of its healthy phase.
        EXPECT_NE(entry.at("loop"), "AG");
        if (entry.at("loop") == "BC" && entry.at("zone") == "Z1") {
            bcInZ1 = true;
            EXPECT_GT(entry.at("entered_s").get<double>(), kInception);
            EXPECT_LE(entry.at("entered_s").get<double>(), kInception + 1.25 * kCycle);
            EXPECT_NEAR(entry.at("stayed_s").get<double>(),
                        entry.at("left_s").get<double>() - entry.at("entered_s").get<double>(),
                        1e-9);
        }
    }
    EXPECT_TRUE(bcInZ1) << zones.dump();

    const std::string svg = contentOf(picture);
    ASSERT_FALSE(svg.empty());
    EXPECT_EQ(trivane::test::tagsOf(svg, "circle").empty(), false);
    const std::string zoneGroup = trivane::test::groupWithId(svg, "zones");
    EXPECT_EQ(trivane::test::tagsOf(zoneGroup, "circle").size(), 1U) << "the mho";
    EXPECT_EQ(trivane::test::tagsOf(zoneGroup, "line").size(), 4U) << "the quadrilateral";
    const std::string path1 = trivane::test::groupWithId(svg, "trajectory-1");
    EXPECT_FALSE(trivane::test::tagsOf(path1, "line").empty());
    bool labelled = false;
    for (const std::string& text : trivane::test::textsOf(path1)) {
        labelled = labelled || text.rfind("BC: ", 0) == 0;
    }
    EXPECT_TRUE(labelled) << "the fault window's point";
    EXPECT_EQ(trivane::test::groupWithId(svg, "trajectory-2"), "") << "only the BC loop";
}

TEST_F(ImpedanceCli, TheTextSummarySaysWhenEachLoopCameIntoEachZone) {
    const std::string path = writeFault();
    const ProcessRun result =
        run(withLine({"--recording", path, "--summary", "--zones", writeZones()}));
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_NE(result.out.find("\nZones (windows 0.005000 s apart)\n"), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("Entered (s)"), std::string::npos) << result.out;
}

struct UsageRow {
    const char* name;
    std::vector<std::string> arguments;  // after --recording RECORD
    int code;
    const char* message;  // the start of standard error
};

void PrintTo(const UsageRow& row, std::ostream* out) {
    *out << row.name;
}

class ImpedanceUsage : public ImpedanceCli, public ::testing::WithParamInterface<UsageRow> {};

TEST_P(ImpedanceUsage, IsRefusedWithTheReason) {
    const UsageRow& row = GetParam();
    const std::string path = writeFault();
    trivane::cli::test::writeFile(dir_ / "bad.txt", "Z1 both mho 10 80\nZ2 both circle 10 80\n");
    std::vector<std::string> arguments{"--recording", path};
    for (const std::string& argument : row.arguments) {
        arguments.push_back(argument == "BAD" ? (dir_ / "bad.txt").string() : argument);
    }
    const ProcessRun result = run(arguments);
    EXPECT_EQ(result.code, row.code) << result.err;
    std::string expected = row.message;
    const std::size_t file = expected.find("BAD");
    if (file != std::string::npos) {
        expected.replace(file, 3, (dir_ / "bad.txt").string());
    }
    EXPECT_EQ(result.err.substr(0, expected.size()), expected) << result.err;
    EXPECT_TRUE(result.out.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Options, ImpedanceUsage,
    ::testing::Values(
        UsageRow{"zones_alone",
                 {"--zones", "BAD"},
                 2,
                 "trivane-cli: --zones: with --summary or --rx-svg"},
        UsageRow{"picture_alone",
                 {"--rx-svg", "x.svg"},
                 2,
                 "trivane-cli: --rx-svg: with --summary or --impedance"},
        UsageRow{"k0_alone",
                 {"--summary", "--k0", "0.5@0"},
                 2,
                 "trivane-cli: --k0, --re-rl, --xe-xl: with --impedance, --zones or --rx-svg"},
        UsageRow{"k0_not_a_phasor",
                 {"--impedance", "--k0", "half"},
                 2,
                 "trivane-cli: --k0: half is not a k0 (MAG@DEG or RE+jIM)"},
        UsageRow{"re_rl_without_xe_xl",
                 {"--impedance", "--re-rl", "0.6"},
                 2,
                 "trivane-cli: --re-rl requires --xe-xl"},
        UsageRow{"impedance_and_summary",
                 {"--impedance", "--summary"},
                 2,
                 "trivane-cli: --summary excludes --impedance"},
        UsageRow{"zones_file_wrong",
                 {"--summary", "--zones", "BAD"},
                 2,
                 "trivane-cli: BAD: line 2: the shape is mho or quad, not \"circle\""},
        UsageRow{"zones_file_missing",
                 {"--summary", "--zones", "/nonexistent/zones.txt"},
                 3,
                 "trivane-cli: cannot open /nonexistent/zones.txt: "}),
    [](const auto& row) { return std::string(row.param.name); });

// --- the zones file ----------------------------------------------------------

using trivane::analysis::MhoShape;
using trivane::analysis::QuadrilateralShape;
using trivane::analysis::ZoneLoops;

TEST(ZoneFile, TextAndJsonGiveTheSameZones) {
    const auto text = trivane::cli::parseZones(
        "# distance zones\n"
        "Z1 both mho 25.9 84   # 80 %\n"
        "\n"
        "Z2 ground quad 38.9 20 84 -3\n"
        "Z3 phase mho 64.8 84 2\n",
        "zones.txt");
    const auto json = trivane::cli::parseZones(
        R"({"zones": [
             {"name": "Z1", "shape": "mho", "reach": 25.9, "angle": 84},
             {"name": "Z2", "loops": "ground", "shape": "quad", "reactive_reach": 38.9,
              "resistive_reach": 20, "angle": 84, "tilt": -3},
             {"name": "Z3", "loops": "phase", "shape": "mho", "reach": 64.8, "angle": 84,
              "offset": 2}]})",
        "zones.json");
    for (const auto* settings : {&text, &json}) {
        const auto& zones = settings->characteristics();
        ASSERT_EQ(zones.size(), 3U);
        EXPECT_EQ(zones[0].zone, "Z1");
        EXPECT_EQ(zones[0].loops, ZoneLoops::Both);
        const auto& z1 = std::get<MhoShape>(zones[0].shape);
        EXPECT_EQ(z1.reach, 25.9);
        EXPECT_EQ(z1.angleDegrees, 84.0);
        EXPECT_EQ(z1.offset, 0.0);
        EXPECT_EQ(zones[1].loops, ZoneLoops::Ground);
        const auto& z2 = std::get<QuadrilateralShape>(zones[1].shape);
        EXPECT_EQ(z2.reactiveReach, 38.9);
        EXPECT_EQ(z2.resistiveReach, 20.0);
        EXPECT_EQ(z2.lineAngleDegrees, 84.0);
        EXPECT_EQ(z2.tiltDegrees, -3.0);
        EXPECT_EQ(zones[2].loops, ZoneLoops::Phase);
        EXPECT_EQ(std::get<MhoShape>(zones[2].shape).offset, 2.0);
    }
}

struct ZoneFileRow {
    const char* name;
    const char* text;
    const char* message;
};

void PrintTo(const ZoneFileRow& row, std::ostream* out) {
    *out << row.name;
}

class ZoneFileErrors : public ::testing::TestWithParam<ZoneFileRow> {};

TEST_P(ZoneFileErrors, NameTheFileAndWhere) {
    const ZoneFileRow& row = GetParam();
    try {
        (void)trivane::cli::parseZones(row.text, "z");
        FAIL() << "taken";
    } catch (const trivane::cli::ZoneFileError& error) {
        EXPECT_STREQ(error.what(), row.message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Refused, ZoneFileErrors,
    ::testing::Values(
        ZoneFileRow{"empty", "# nothing\n\n", "z: no zone in the file"},
        ZoneFileRow{"too_short", "Z1 both\n",
                    "z: line 1: a zone is written NAME LOOPS SHAPE NUMBERS... (Z1 both mho 25.9 "
                    "84)"},
        ZoneFileRow{"loops", "Z1 all mho 10 80\n",
                    "z: line 1: the loops are ground, phase or both, not \"all\""},
        ZoneFileRow{"number", "Z1 both mho 10 eighty\n", "z: line 1: \"eighty\" is not a number"},
        ZoneFileRow{"decimal_comma", "Z1 both mho 10,5 80\n",
                    "z: line 1: \"10,5\" is not a number"},
        ZoneFileRow{"mho_numbers", "\nZ1 both mho 10\n",
                    "z: line 2: a mho zone takes its reach, its angle and an optional offset, not "
                    "1 numbers"},
        ZoneFileRow{"quad_numbers", "Z1 both quad 10 5 80 -3 1\n",
                    "z: line 1: a quad zone takes its reactive reach, resistive reach, line angle "
                    "and an optional tilt, not 5 numbers"},
        ZoneFileRow{"setting", "Z1 both mho -10 80\n",
                    "z: line 1: zone Z1 (both): the reach must be a positive number of ohms"},
        ZoneFileRow{"twice", "Z1 both mho 10 80\nZ1 phase mho 12 80\n",
                    "z: zone Z1 has two characteristics for its phase loops"},
        ZoneFileRow{"not_json", "{\"zones\": [", "z: not valid JSON (at byte 12)"},
        ZoneFileRow{"json_wrapper", R"({"zone": []})",
                    "z: a JSON zones file is {\"zones\": [...]} or the list alone"},
        ZoneFileRow{"json_missing", R"([{"name": "Z1", "shape": "mho", "reach": 10}])",
                    "z: zone 1: \"angle\" is missing"},
        ZoneFileRow{"json_text_number",
                    R"([{"name": "Z1", "shape": "mho", "reach": "10", "angle": 80}])",
                    "z: zone 1: \"reach\" is not a number"},
        ZoneFileRow{"json_misspelt",
                    R"([{"name": "Z1", "shape": "mho", "reach": 10, "angle": 80, "ofset": 1}])",
                    "z: zone 1: a mho zone has no setting \"ofset\""}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
