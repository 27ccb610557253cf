// SPDX-License-Identifier: GPL-3.0-or-later
// trivane-cli --recording from outside the process, on records written from
// known phasors, so that every figure can be checked against what went in.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/result_fields.h"
#include "formats/window_table.h"
#include "record_writer.h"
#include "recording/analysis.h"
#include "recording/record.h"
#include "tests/tools/cli_process.h"
#include "tests/tools/temporary_file.h"

namespace {

using trivane::cli::test::linesOf;

namespace fs = std::filesystem;
using trivane::Phasor;
using trivane::cli::test::contentOf;
using trivane::cli::test::ProcessRun;
using trivane::cli::test::runCli;
using trivane::recording::DataFormat;
namespace rt = trivane::recording::testing;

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

// The fault scenario of the record writer: balanced voltages VA, VB, VC, and
// currents IA, IB, IC that step at 0.1 s to `currentAfter` with a decaying
// offset. One current sample at 0.05 s is missing.
class RecordingCli : public ::testing::Test {
protected:
    static constexpr double kMissingAt = 0.05;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::path(::testing::TempDir()) /
               ("trivane_rec_" + std::string(info->test_suite_name()) + "_" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        scenario_.seconds = 0.3;
        record_ = rt::faultRecord(scenario_, DataFormat::Binary32);
        record_.values[static_cast<std::size_t>(kMissingAt * scenario_.rate)][4] =
            std::numeric_limits<double>::quiet_NaN();
        rt::WriterOptions options;
        options.rates = {{scenario_.rate, record_.values.size()}};
        path_ = rt::writeRecord(dir_.string(), "fault", record_, options);
    }
    void TearDown() override { fs::remove_all(dir_); }

    ProcessRun run(const std::vector<std::string>& arguments) const {
        return runCli(dir_, arguments);
    }

    // The components of the phases after the fault, where the offset has
    // died away: what the last window must give.
    trivane::SetFigures expectedAfter() const {
        const auto& [a, b, c] = scenario_.currentAfter;
        return trivane::figuresOf(a, b, c, {0.0, trivane::PhaseRotation::ABC});
    }

    fs::path dir_;
    rt::FaultScenario scenario_;
    rt::WriterRecord record_;
    std::string path_;
};

TEST_F(RecordingCli, CsvRowsGiveTheRecordedPhasorsAndLeaveGapsEmpty) {
    const ProcessRun result = run({"--recording", path_, "-f", "csv", "-p", "6"});
    ASSERT_EQ(result.code, 0) << result.err;
    const std::vector<std::string> lines = linesOf(result.out);
    ASSERT_GT(lines.size(), 2U);
    const std::vector<std::string> header = csvFields(lines[0]);
    std::map<std::string, std::size_t> column;
    for (std::size_t i = 0; i < header.size(); ++i) {
        column[header[i]] = i;
    }
    for (const std::string_view key : trivane::kResultKeys) {
        EXPECT_TRUE(column.count(std::string(key))) << key << " as in batch rows";
    }

    std::vector<std::string> lastCurrent;
    std::vector<std::string> beforeFault;
    bool gapSeen = false;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> row = csvFields(lines[i]);
        ASSERT_EQ(row.size(), header.size()) << lines[i];
        if (row[column["group"]] != "I") {
            continue;
        }
        const double t = std::stod(row[column["time_s"]]);
        const bool touchesGap = t >= kMissingAt - 1e-9 && t < kMissingAt + 0.02 - 1e-9;
        EXPECT_EQ(row[column["a_magnitude"]].empty(), touchesGap) << lines[i];
        gapSeen = gapSeen || touchesGap;
        if (std::fabs(t - 0.099) < 1e-9) {
            beforeFault = row;
        }
        lastCurrent = row;
    }
    EXPECT_TRUE(gapSeen);
    ASSERT_FALSE(beforeFault.empty());
    const auto value = [&](const std::vector<std::string>& row, const char* name) {
        return std::stod(row.at(column.at(name)));
    };
    // Angles are measured from VA, which the writer puts at 0 degrees.
    for (std::size_t p = 0; p < 3; ++p) {
        const std::string phase(1, static_cast<char>('a' + p));
        EXPECT_NEAR(value(beforeFault, (phase + "_magnitude").c_str()),
                    scenario_.currentBefore[p].magnitude, 1e-5);
        EXPECT_NEAR(value(beforeFault, (phase + "_angle_deg").c_str()),
                    scenario_.currentBefore[p].angleDegrees, 1e-4);
        EXPECT_NEAR(value(lastCurrent, (phase + "_magnitude").c_str()),
                    scenario_.currentAfter[p].magnitude, 1e-5);
    }
    const trivane::SetFigures after = expectedAfter();
    EXPECT_NEAR(value(lastCurrent, "i0_magnitude"), after.components.zero.magnitude, 1e-5);
    EXPECT_NEAR(value(lastCurrent, "i1_magnitude"), after.components.positive.magnitude, 1e-5);
    EXPECT_NEAR(value(lastCurrent, "i2_angle_deg"), after.components.negative.angleDegrees, 1e-4);
    EXPECT_NEAR(value(lastCurrent, "nema_lvur_percent"), *after.lineVoltageUnbalance * 100, 1e-4);
    EXPECT_NEAR(value(lastCurrent, "3i2_magnitude"), after.threeI2.magnitude, 1e-4);
    EXPECT_EQ(lastCurrent.back(), "abc");
}

TEST_F(RecordingCli, JsonLinesHoldTheSameFieldsWithNullInAGap) {
    const ProcessRun result =
        run({"--recording", path_, "-f", "json", "-p", "6", "--currents", "IA,IB,IC"});
    ASSERT_EQ(result.code, 0) << result.err;
    const std::vector<std::string> lines = linesOf(result.out);
    ASSERT_FALSE(lines.empty());
    std::size_t gaps = 0;
    for (const std::string& line : lines) {
        const auto row = nlohmann::json::parse(line);
        EXPECT_EQ(row.at("group"), "I");
        if (row.at("a_magnitude").is_null()) {
            ++gaps;
            for (const std::string_view key : trivane::kResultKeys) {
                EXPECT_TRUE(row.at(std::string(key)).is_null()) << key;
            }
            EXPECT_TRUE(row.at("time_s").is_number());
        }
    }
    // A window per cycle (20 samples); those ending from 0.05 s up to 0.069 s
    // hold the missing sample: one of them is due.
    EXPECT_EQ(gaps, 1U);
    const auto last = nlohmann::json::parse(lines.back());
    EXPECT_NEAR(last.at("i1_magnitude").get<double>(),
                expectedAfter().components.positive.magnitude, 1e-5);
    EXPECT_NEAR(last.at("time_s").get<double>(), 0.299, 1e-9);
}

TEST_F(RecordingCli, TextReportStartsWithWhatTheRecordSaysAboutItself) {
    const ProcessRun result = run({"--recording", path_, "--from", "0.2", "--to", "0.25"});
    ASSERT_EQ(result.code, 0) << result.err;
    for (const char* part :
         {"Station            TEST STATION", "Device             RECORDER",
          "Revision           2013", "Data format        BINARY32", "Nominal frequency  50 Hz",
          "Sample rate        1000 Hz", "Start              2011-03-24T12:30:00.000000",
          "Duration           0.3 s",
          "Groups             V (voltage): VA, VB, VC; I (current): IA, IB, IC",
          "angles from channel VA", "time_s"}) {
        EXPECT_NE(result.out.find(part), std::string::npos) << part << "\n" << result.out;
    }
    // Windows end at 0.019 s and every 20 ms after: 0.219 and 0.239 s lie
    // within the range, for two groups each.
    std::size_t rows = 0;
    for (const std::string& line : linesOf(result.out)) {
        rows += line.find("  I  ") != std::string::npos || line.find("  V  ") != std::string::npos;
    }
    EXPECT_EQ(rows, 4U) << result.out;

    // An empty table would read as a record without events.
    const ProcessRun none = run({"--recording", path_, "--from", "5"});
    EXPECT_EQ(none.code, 1);
    EXPECT_NE(none.err.find("no whole window ends within the record and the --from/--to range"),
              std::string::npos)
        << none.err;
}

TEST_F(RecordingCli, AtGivesTheOneWindowAsASetAndDrawsItsDiagram) {
    const fs::path svg = dir_ / "at.svg";
    const ProcessRun text = run({"--recording", path_, "--currents", "IA,IB,IC", "--at", "0.28",
                                 "--svg", svg.string(), "-p", "4"});
    ASSERT_EQ(text.code, 0) << text.err;
    EXPECT_NE(text.out.find("Group I (current), the window ending at 0.280000 s"),
              std::string::npos)
        << text.out;
    std::string positive;
    trivane::appendResultNumber(positive, expectedAfter().components.positive.magnitude, 4);
    EXPECT_NE(text.out.find(positive), std::string::npos) << text.out;
    const std::string diagram = contentOf(svg);
    EXPECT_NE(diagram.find("<svg"), std::string::npos);
    EXPECT_NE(diagram.find(positive), std::string::npos) << "the diagram's captions";

    const ProcessRun csv = run({"--recording", path_, "--at", "0.2805", "-f", "csv"});
    ASSERT_EQ(csv.code, 0) << csv.err;
    const std::vector<std::string> lines = linesOf(csv.out);
    ASSERT_EQ(lines.size(), 3U) << "a header and one row per group";
    EXPECT_EQ(lines[1].rfind("0.280000,V,", 0), 0U) << lines[1];
    EXPECT_EQ(lines[2].rfind("0.280000,I,", 0), 0U) << lines[2];

    const ProcessRun early = run({"--recording", path_, "--at", "0.01"});
    EXPECT_EQ(early.code, 1);
    EXPECT_NE(early.err.find("no whole window ends at 0.01 s"), std::string::npos) << early.err;
}

// The window's export and the command line write one file for one record.
TEST_F(RecordingCli, CsvIsTheTableTheRecordingWindowExports) {
    const ProcessRun result = run({"--recording", path_, "-f", "csv", "--filter", "cosine",
                                   "--rotation", "acb", "-p", "3", "--reference", "IB"});
    ASSERT_EQ(result.code, 0) << result.err;
    const trivane::recording::RecordSource source = trivane::recording::openRecord(path_);
    trivane::recording::AnalysisSettings settings;
    settings.filter = trivane::recording::PhasorFilter::Cosine;
    settings.rotation = trivane::PhaseRotation::ACB;
    settings.reference = "IB";
    const trivane::recording::RecordingAnalysis analysis(source, settings);
    const trivane::recording::WindowRows rows(trivane::RowFormat::Csv, analysis, 3);
    std::string expected;
    rows.appendHeader(expected);
    analysis.run([&](const trivane::recording::GroupWindow& w) { rows.appendRow(expected, w); });
    EXPECT_EQ(result.out, expected);
}

struct DamageCase {
    std::string name;
    // Damages the record at `stem` (.cfg and .dat beside each other).
    void (*damage)(const std::string& stem);
    std::string message;  // after the directory
    /// 4: refused; 5: the windows before the break written, then the message.
    int code = 4;
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

class DamagedRecord : public RecordingCli, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedRecord, ExitsWithTheRecordCodeAndNamesWhere) {
    const std::string stem = (dir_ / "fault").string();
    GetParam().damage(stem);
    const ProcessRun result = run({"--recording", path_, "-f", "csv"});
    EXPECT_EQ(result.code, GetParam().code) << result.err;
    // A partial record's rows are there, up to the break.
    EXPECT_EQ(linesOf(result.out).size() > 1, GetParam().code == 5) << result.out;
    EXPECT_NE(result.err.find(dir_.string() + "/" + GetParam().message), std::string::npos)
        << result.err;
}

// Text data is read as it comes, so a cut shows only when it is reached: the
// windows before it are written, and then the message.
TEST_F(RecordingCli, TextDataCutShortKeepsTheWindowsBeforeTheCut) {
    // Long enough that the cut lies beyond the first blocks read.
    scenario_.seconds = 10.0;
    auto record = rt::faultRecord(scenario_, DataFormat::Ascii);
    rt::WriterOptions options;
    options.rates = {{scenario_.rate, record.values.size()}};
    options.format = DataFormat::Ascii;
    const std::string path = rt::writeRecord(dir_.string(), "text", record, options);
    const fs::path data = dir_ / "text.dat";
    const std::string whole = contentOf(data);
    std::size_t cut = 0;
    for (int line = 0; line < 9000; ++line) {
        cut = whole.find('\n', cut) + 1;
    }
    trivane::cli::test::writeFile(data.string(), whole.substr(0, cut));

    const ProcessRun result = run({"--recording", path, "-f", "csv"});
    EXPECT_EQ(result.code, 5) << result.err;
    EXPECT_NE(result.err.find("text.dat: sample 9001:"), std::string::npos) << result.err;
    // Every window up to the cut, 9 s at 50 Hz for two groups, even those of
    // the block the cut lies in.
    const auto rows = std::count(result.out.begin(), result.out.end(), '\n') - 1;
    EXPECT_EQ(rows, 2 * 450) << result.err;
    EXPECT_EQ(result.out.back(), '\n');
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedRecord,
    ::testing::Values(
        DamageCase{"ShortData",
                   [](const std::string& stem) { fs::resize_file(stem + ".dat", 34 * 100 + 5); },
                   "fault.dat: sample 101: the data ends after 100 of the 300 samples", 5},
        DamageCase{"BadChannelCount",
                   [](const std::string& stem) {
                       std::string cfg = contentOf(fs::path(stem + ".cfg"));
                       cfg.replace(cfg.find("6A"), 2, "9A");
                       trivane::cli::test::writeFile(stem + ".cfg", cfg);
                   },
                   "fault.cfg:2:"},
        DamageCase{"MissingData", [](const std::string& stem) { fs::remove(stem + ".dat"); },
                   "fault.dat: the data file is missing"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
