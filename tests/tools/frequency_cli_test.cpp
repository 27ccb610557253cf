// SPDX-License-Identifier: GPL-3.0-or-later
// trivane-cli --recording on records that do not run at their declared
// frequency: what the summary's "frequency" object, the record header and
// each window row's frequency_hz say, and --frequency fixing it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "record_writer.h"
#include "tests/tools/cli_process.h"

namespace {

namespace fs = std::filesystem;
namespace rt = trivane::recording::testing;
using trivane::cli::test::ProcessRun;
using trivane::cli::test::runCli;
using trivane::comtrade::DataFormat;

// The balanced voltages VA, VB, VC and feeder currents IA, IB, IC of the
// record writer, running as `tone` says in a record that declares 50 Hz at
// 1 kHz.
std::string writeTones(const fs::path& dir, const std::string& stem, const rt::DriftingTone& tone,
                       double rate = 1000.0, double seconds = 0.6) {
    rt::WriterRecord record = rt::toneRecord(
        rt::balancedVoltagesAndCurrents(), tone,
        rt::evenTimes(rate, static_cast<std::size_t>(seconds * rate)), DataFormat::Binary);
    rt::WriterOptions options;
    options.format = DataFormat::Binary;
    options.frequency = 50.0;
    options.rates = {{rate, record.values.size()}};
    return rt::writeRecord(dir.string(), stem, record, options);
}

rt::DriftingTone steady(double hz) {
    rt::DriftingTone tone;
    tone.frequency = hz;
    return tone;
}

std::vector<std::string> csvFields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, ',');) {
        fields.push_back(field);
    }
    if (!line.empty() && line.back() == ',') {
        fields.emplace_back();
    }
    return fields;
}

class FrequencyCli : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        dir_ = fs::path(::testing::TempDir()) / ("trivane_frequency_" + name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        sixty_ = writeTones(dir_, "sixty", steady(60.0));
    }
    void TearDown() override { fs::remove_all(dir_); }

    ProcessRun run(const std::vector<std::string>& arguments) const {
        return runCli(dir_, arguments);
    }

    fs::path dir_;
    std::string sixty_;  ///< 60 Hz in a record that declares 50
};

TEST_F(FrequencyCli, TheSummaryJsonSaysWhatWasMeasuredAndWhatTheWindowsUse) {
    const ProcessRun result = run({"--recording", sixty_, "--summary", "-f", "json"});
    ASSERT_EQ(result.code, 0) << result.err;
    const auto summary = nlohmann::json::parse(result.out);
    EXPECT_EQ(summary.at("frequency").dump(),
              R"({"channel":"V","measured_hz":60.0,"nominal_hz":50.0,"used_hz":60.0})");
    // Millihertz, as the JSON writes them.
    EXPECT_EQ(result.out.substr(0, result.out.find('}') + 1),
              "{\"frequency\":{\"nominal_hz\":50.000,\"measured_hz\":60.000,\"used_hz\":60.000,"
              "\"channel\":\"V\"}");
    ASSERT_EQ(summary.at("warnings").size(), 1U);
    EXPECT_EQ(summary.at("warnings")[0],
              "the signals run at 60.000 Hz (group V), not at the declared 50 Hz: each window is "
              "estimated at the frequency measured in it (frequency tracking), and at 60.000 Hz "
              "where none is measured");
    // A balanced supply at 60 Hz estimated at 60 Hz: no fault, no sag.
    EXPECT_TRUE(summary.at("faults").empty()) << result.out;
    EXPECT_TRUE(summary.at("sags").empty()) << result.out;

    const ProcessRun text = run({"--recording", sixty_, "--summary"});
    ASSERT_EQ(text.code, 0) << text.err;
    EXPECT_NE(text.out.find("Frequency            50.000 Hz declared, 60.000 Hz measured on group "
                            "V; windows estimated at 60.000 Hz, a window more than 0.0993 Hz off "
                            "50 Hz is estimated at its own\n"),
              std::string::npos)
        << text.out;
}

TEST_F(FrequencyCli, AFrequencyGivenFixesTheWindowsAndTheMeasuredOneIsStillReported) {
    const ProcessRun json =
        run({"--recording", sixty_, "--summary", "-f", "json", "--frequency", "50"});
    ASSERT_EQ(json.code, 0) << json.err;
    const auto summary = nlohmann::json::parse(json.out);
    EXPECT_EQ(summary.at("frequency").dump(),
              R"({"channel":"V","measured_hz":60.0,"nominal_hz":50.0,"used_hz":50.0})");
    ASSERT_EQ(summary.at("warnings").size(), 1U);
    EXPECT_EQ(summary.at("warnings")[0],
              "the signals run at 60.000 Hz (group V), not at the 50 Hz given: the windows are "
              "estimated at the frequency given, as asked");

    // Each window still reads 60 Hz, but is estimated at 50: the voltages'
    // unbalance is the wrong window's, as asked.
    const ProcessRun rows = run({"--recording", sixty_, "-f", "csv", "--frequency", "50"});
    ASSERT_EQ(rows.code, 0) << rows.err;
    std::istringstream lines(rows.out);
    std::string line;
    std::getline(lines, line);
    bool unbalanced = false;
    while (std::getline(lines, line)) {
        const std::vector<std::string> row = csvFields(line);
        if (row[1] == "V" && !row.back().empty()) {
            EXPECT_NEAR(std::stod(row.back()), 60.0, 1e-3) << line;
            unbalanced = unbalanced || std::stod(row[16]) > 1.0;  // iec_vuf_percent
        }
    }
    EXPECT_TRUE(unbalanced);
    EXPECT_NE(rows.err.find("warning: " + sixty_ + ": the signals run at 60.000 Hz"),
              std::string::npos)
        << rows.err;
}

struct RowsCase {
    const char* name;
    std::vector<std::string> arguments;  ///< after --recording FILE
    std::vector<std::string> out;        ///< parts of standard output
};

class FrequencyRows : public FrequencyCli, public ::testing::WithParamInterface<RowsCase> {};

// Every window row ends with the frequency measured in it; the first
// windows, before three cycles, have none.
TEST_P(FrequencyRows, EndWithTheWindowsFrequency) {
    const RowsCase& c = GetParam();
    std::vector<std::string> arguments = {"--recording", sixty_};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ProcessRun result = run(arguments);
    ASSERT_EQ(result.code, 0) << result.err;
    for (const std::string& part : c.out) {
        EXPECT_NE(result.out.find(part), std::string::npos) << part << "\n" << result.out;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, FrequencyRows,
    ::testing::Values(
        RowsCase{"csv",
                 {"-f", "csv"},
                 {",3i2_angle_deg,rotation,frequency_hz\n", "\n0.016000,V,", ",abc,\n",
                  "\n0.067000,V,", ",abc,60.000\n"}},
        RowsCase{"json",
                 {"-f", "json"},
                 {"\"rotation\":\"abc\",\"frequency_hz\":null}\n",
                  "\"rotation\":\"abc\",\"frequency_hz\":60.000}\n"}},
        RowsCase{"text",
                 {},
                 {"Measured frequency 60.000 Hz on group V; a window more than 0.0993 Hz off 50 "
                  "Hz is estimated at its own\n",
                  "     3I2 deg  frequency_hz\n", "  60.000\n", "             -\n"}},
        RowsCase{"at_a_time",
                 {"--at", "0.2"},
                 {"Group V (voltage), the window ending at 0.200000 s, 60.000 Hz measured in "
                  "it\nPhases"}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(FrequencyCli, ARecordWhoseRateAndFrequencyCannotBothBeRightIsRefused) {
    rt::DriftingTone decaying = steady(600.0 / 7.7);
    decaying.decaySeconds = 0.5;
    const std::string path = writeTones(dir_, "contradiction", decaying, 600.0);
    const ProcessRun result = run({"--recording", path, "-f", "csv"});
    EXPECT_EQ(result.code, 4);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "trivane-cli: " + path +
                              ": group V completes a cycle every 7.7 samples: 77.9 Hz at the "
                              "declared rate of 600 Hz, where the record declares 50 Hz: the rate "
                              "and the frequency it declares cannot both be right, so no phasor "
                              "is estimated unless a frequency is given\n");
    EXPECT_EQ(run({"--recording", path, "-f", "csv", "--frequency", "50"}).code, 0);
}

// A record at its declared 50 Hz whose frequency starts to rise at 1 Hz/s
// after its first second: the windows beyond the band (from 1.1 s) are
// estimated at their own, and standard error says from when, once.
TEST_F(FrequencyCli, WindowsThatDepartLaterAreEstimatedAtTheirOwnAndSaidSoOnce) {
    rt::DriftingTone rising = steady(50.0);
    rising.rampHzPerSecond = 1.0;
    rising.rampFromSeconds = 1.0;
    const std::string path = writeTones(dir_, "rising", rising, 1000.0, 1.3);
    const ProcessRun result = run({"--recording", path, "-f", "csv"});
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.err.find("warning"), std::string::npos) << result.err;
    const auto at = result.err.find(" windows from 1.1");
    ASSERT_NE(at, std::string::npos) << result.err;
    EXPECT_NE(result.err.find(" s on are estimated at the frequency measured in them (frequency "
                              "tracking): a window more than 0.0993 Hz off 50 Hz is estimated "
                              "at its own\n",
                              at),
              std::string::npos)
        << result.err;
}

}  // namespace
