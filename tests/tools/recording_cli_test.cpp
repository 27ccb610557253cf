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

#include "comtrade/record.h"
#include "formats/result_fields.h"
#include "formats/window_table.h"
#include "record_writer.h"
#include "recording/estimate_run.h"
#include "tests/tools/cli_process.h"
#include "tests/tools/temporary_file.h"

namespace {

using trivane::cli::test::linesOf;

namespace fs = std::filesystem;
using trivane::Phasor;
using trivane::cli::test::contentOf;
using trivane::cli::test::ProcessRun;
using trivane::cli::test::runCli;
using trivane::comtrade::DataFormat;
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
        dir_ = trivane::cli::test::testFolder(
            "trivane_rec_" + std::string(info->test_suite_name()) + "_" + info->name());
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
    EXPECT_EQ(lastCurrent.at(column.at("rotation")), "abc");
    // The record runs at its declared 50 Hz; its last column says so.
    EXPECT_EQ(header.back(), "frequency_hz");
    EXPECT_EQ(lastCurrent.back(), "50.000");
}

TEST_F(RecordingCli, JsonLinesHoldTheSameFieldsWithNullInAGap) {
    const ProcessRun result =
        run({"--recording", path_, "-f", "json", "-p", "6", "--currents", "IA,IB,IC"});
    ASSERT_EQ(result.code, 0) << result.err;
    const std::vector<std::string> lines = linesOf(result.out);
    ASSERT_FALSE(lines.empty());
    std::size_t gaps = 0;
    nlohmann::json last;
    for (const std::string& line : lines) {
        const auto row = nlohmann::json::parse(line);
        if (row.at("group") != "I") {
            continue;
        }
        last = row;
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
    ASSERT_FALSE(last.is_null());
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
    const trivane::comtrade::RecordSource source = trivane::comtrade::openRecord(path_);
    trivane::recording::EstimateSettings settings;
    settings.filter = trivane::recording::PhasorFilter::Cosine;
    settings.rotation = trivane::PhaseRotation::ACB;
    settings.reference = "IB";
    const trivane::recording::EstimateRun analysis(source, settings);
    const trivane::recording::WindowRows rows(trivane::RowFormat::Csv, analysis, 3);
    std::string expected;
    rows.appendHeader(expected);
    analysis.run([&](const trivane::recording::GroupWindow& w) { rows.appendRow(expected, w); });
    EXPECT_EQ(result.out, expected);
}

struct TimingCase {
    const char* name;
    std::vector<trivane::comtrade::RateSection> rates;  ///< empty: timed by the timestamps
    const char* rateLine;
    const char* durationLine;
};

void PrintTo(const TimingCase& c, std::ostream* os) {
    *os << c.name;
}

class ReportedTiming : public RecordingCli, public ::testing::WithParamInterface<TimingCase> {};

// A record lasts N sample periods, as the recording window says too: 300
// samples at 1 kHz are 0.3 s, not the 0.299 s from the first to the last.
TEST_P(ReportedTiming, GivesTheRatesAndTheDurationOfTheSamples) {
    const TimingCase& c = GetParam();
    rt::WriterOptions options;
    options.rates = c.rates;
    rt::stampByRates(record_, c.rates);
    const std::string path = rt::writeRecord(dir_.string(), "timed", record_, options);
    const ProcessRun result = run({"--recording", path, "--to", "0.05"});
    ASSERT_EQ(result.code, 0) << result.err;
    const std::vector<std::string> lines = linesOf(result.out);
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.rateLine), lines.end()) << result.out;
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.durationLine), lines.end()) << result.out;
}

INSTANTIATE_TEST_SUITE_P(
    Records, ReportedTiming,
    ::testing::Values(TimingCase{"one_rate",
                                 {{1000.0, 300}},
                                 "Sample rate        1000 Hz to sample 300",
                                 "Duration           0.3 s"},
                      // 100 samples at 1 kHz, then 200 at 2 kHz: 0.1 s and 0.1 s.
                      TimingCase{"two_rates",
                                 {{1000.0, 100}, {2000.0, 300}},
                                 "Sample rates       1000 Hz to sample 100; 2000 Hz to sample 300",
                                 "Duration           0.2 s"},
                      // The report comes before the samples are read, so it cannot say.
                      TimingCase{"timestamps",
                                 {},
                                 "Sample rate        none: timed by the timestamps",
                                 "Duration           timed by the timestamps"}),
    [](const auto& row) { return std::string(row.param.name); });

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

// Where the data breaks off, --svg still draws what was read, as the rows
// are written, and the picture says where it stops; a whole record's does not.
TEST_F(RecordingCli, CutDataStillDrawsTheTimelineOfWhatWasRead) {
    const fs::path svg = dir_ / "timeline.svg";
    const ProcessRun whole = run({"--recording", path_, "-f", "csv", "--svg", svg.string()});
    ASSERT_EQ(whole.code, 0) << whole.err;
    EXPECT_EQ(contentOf(svg).find("breaks off"), std::string::npos);

    fs::remove(svg);
    fs::resize_file(dir_ / "fault.dat", 34 * 100 + 5);
    const ProcessRun cut = run({"--recording", path_, "-f", "csv", "--svg", svg.string()});
    EXPECT_EQ(cut.code, 5) << cut.err;
    ASSERT_TRUE(fs::exists(svg)) << cut.err;
    const std::string picture = contentOf(svg);
    EXPECT_NE(picture.find("<svg"), std::string::npos);
    // Samples 1 to 100 at 1 kHz: the last at 0.099 s.
    EXPECT_NE(picture.find(">data breaks off after 0.099 s<"), std::string::npos) << picture;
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
                   "fault.dat: the data file is missing"},
        // The terminal gets the escape sequence as text, not as a command.
        DamageCase{"EscapeSequenceInTheConfiguration",
                   [](const std::string& stem) {
                       std::string cfg = contentOf(fs::path(stem + ".cfg"));
                       cfg.replace(cfg.find(",2013"), 5, ",20\x1B[2J13");
                       trivane::cli::test::writeFile(stem + ".cfg", cfg);
                   },
                   "fault.cfg:1: unknown revision year \"20\\x1B[2J13\""}),
    [](const auto& row) { return row.param.name; });

// Records of known currents (IA 100∠0, IB 100∠−120, IC 50∠120 A at 60 Hz)
// bent as real records bend them: each is read right, or refused or marked
// with its reason, never a wrong number with exit 0.
struct RecordRunCase {
    std::string name;
    rt::Scene scene;
    std::vector<std::string> arguments;  ///< after --recording FILE
    int code;
    std::vector<std::string> out;              ///< parts of standard output
    std::vector<std::string> err;              ///< parts of standard error; none: it stays empty
    void (*bend)(std::string& cfg) = nullptr;  ///< changes the configuration text
    /// Writes the record instead of the scene; returns its path.
    std::string (*write)(const std::string& dir) = nullptr;
    std::string shellFirst = "";  ///< run before the program, in its shell
};

void PrintTo(const RecordRunCase& c, std::ostream* os) {
    *os << c.name;
}

class RecordRuns : public ::testing::TestWithParam<RecordRunCase> {
protected:
    void SetUp() override {
        dir_ = trivane::cli::test::testFolder("trivane_runs_" + GetParam().name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
};

TEST_P(RecordRuns, ReadRightOrSayWhy) {
    const RecordRunCase& c = GetParam();
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    if (c.shellFirst.find("ulimit -v") != std::string::npos) {
        GTEST_SKIP() << "a sanitizer reserves more address space than the limit allows";
    }
#endif
    const std::string path =
        c.write ? c.write(dir_.string()) : rt::writeScene(dir_.string(), c.scene);
    if (c.bend != nullptr) {
        std::string cfg = contentOf(fs::path(path));
        c.bend(cfg);
        trivane::cli::test::writeFile(path, cfg);
    }
    std::vector<std::string> arguments = {"--recording", path};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ProcessRun result = runCli(dir_, arguments, {}, {}, c.shellFirst);
    EXPECT_EQ(result.code, c.code) << result.err;
    for (const std::string& part : c.out) {
        EXPECT_NE(result.out.find(part), std::string::npos) << part << "\n" << result.out;
    }
    if (c.err.empty()) {
        EXPECT_EQ(result.err, "");
    }
    for (const std::string& part : c.err) {
        EXPECT_NE(result.err.find(part), std::string::npos) << part << "\n" << result.err;
    }
}

rt::Scene scene(void (*change)(rt::Scene&)) {
    rt::Scene s;
    change(s);
    return s;
}

// An opened line's currents, in a record of no voltages, are dead: the
// windows after it have no frequency, and standard error says so once.
const std::string kOpenedLineHasNoFrequency =
    "scene.cfg: 2 windows from 0.182812 s on have no frequency: no group has a positive "
    "sequence strong enough to measure\n";

// The window ending at 0.2 s as a CSV row: the phases, then I0, I1, I2 and
// the unbalance of the truth.
const std::string kTruthRow =
    "0.200000,I,100.00,0.00,100.00,-120.00,50.00,120.00,16.67,-60.00,83.33,0.00,16.67,60.00,0.20,"
    "20.00,";

// Replaces the number that follows `field` in the configuration.
void replaceNumberAfter(std::string& cfg, const std::string& field, const std::string& number) {
    const auto at = cfg.find(field);
    ASSERT_NE(at, std::string::npos) << field;
    const auto from = at + field.size();
    cfg.replace(from, cfg.find_first_of(",\n", from) - from, number);
}

// 40,000 channels, every one of them in a group, and 16 samples.
std::string manyChannels(const std::string& dir) {
    rt::WriterRecord record;
    for (int g = 0; g < 13333; ++g) {
        for (const char* phase : {"A", "B", "C"}) {
            record.analog.push_back({"I" + std::string(phase) + std::to_string(g), phase});
        }
    }
    record.analog.push_back({"X", ""});
    for (std::size_t n = 0; n < 16; ++n) {
        const double t = static_cast<double>(n) / 240.0;
        std::vector<double> sample;
        for (std::size_t c = 0; c < record.analog.size(); ++c) {
            sample.push_back(
                rt::instantaneous({100.0, -120.0 * static_cast<double>(c % 3)}, 60.0, t));
        }
        record.values.push_back(std::move(sample));
        record.statusValues.emplace_back();
        record.timestamps.push_back(std::llround(t * 1e6));
    }
    rt::WriterOptions options;
    options.format = DataFormat::Binary32;
    options.frequency = 60.0;
    options.rates = {{240.0, 16}};
    return rt::writeRecord(dir, "many", record, options);
}

INSTANTIATE_TEST_SUITE_P(
    Bent, RecordRuns,
    ::testing::Values(
        RecordRunCase{"as_recorded", {}, {"--at", "0.2", "-f", "csv"}, 0, {kTruthRow}, {}},
        RecordRunCase{"skew_turned_back",
                      scene([](rt::Scene& s) { s.ibLateSeconds = 1e-3; }),
                      {"--at", "0.2", "-f", "csv"},
                      0,
                      {kTruthRow},
                      {}},
        RecordRunCase{"later_section_too_slow",
                      scene([](rt::Scene& s) {
                          s.sections = {{1920.0, 64}, {120.0, 100}};
                      }),
                      {"-f", "csv"},
                      0,
                      {"0.032813,I,100.00,0.00,100.00,-120.00,50.00,120.00,", "0.050000,I,,,"},
                      {"windows from 0.05 s on are gaps: their samples lie up to 8.33333 ms apart, "
                       "2 samples per cycle at 60 Hz; the full-cycle estimate holds to 0.1 % from "
                       "13.5 samples per cycle, or at a whole number of them the filter fits"}},
        RecordRunCase{"timestamps_too_slow",
                      scene([](rt::Scene& s) {
                          s.timestamped = true;
                          s.rate = 100.0;
                          s.seconds = 1.0;
                      }),
                      {},
                      4,
                      {},
                      {"scene.cfg: 1.66667 samples per cycle at 60 Hz (from the timestamps): "
                       "phasors need between 4 and 1048576"}},
        RecordRunCase{"half_cycle_at_5_samples_per_cycle",
                      scene([](rt::Scene& s) { s.rate = 300.0; }),
                      {"--filter", "half", "-f", "csv"},
                      1,
                      {},
                      {"are gaps: their samples lie up to 3.33333 ms apart, 5 samples per cycle at "
                       "60 Hz; the half-cycle estimate holds to 0.1 % from 13.5",
                       "scene.cfg: no window of the record could be estimated"}},
        RecordRunCase{"opened_line_in_json",
                      scene([](rt::Scene& s) { s.openAt = 0.1; }),
                      {"--at", "0.2", "-f", "json"},
                      0,
                      {"\"a_magnitude\":0.00,",
                       "\"unbalance\":null,\"unbalance_percent\":null,"
                       "\"iec_vuf_percent\":null,\"i0_i1_percent\":null,\"nema_lvur_percent\":null,"
                       "\"ieee_pvur_percent\":null,"},
                      {}},
        RecordRunCase{"opened_line_in_csv_and_text",
                      scene([](rt::Scene& s) { s.openAt = 0.1; }),
                      {"--from", "0.18", "--to", "0.2", "-f", "csv"},
                      0,
                      {",\u2014,\u2014,\u2014,\u2014,\u2014,\u2014,"},
                      {kOpenedLineHasNoFrequency}},
        // A dash of three bytes fills one column of the table.
        RecordRunCase{"opened_line_in_text",
                      scene([](rt::Scene& s) { s.openAt = 0.1; }),
                      {"--from", "0.18", "--to", "0.2"},
                      0,
                      {"   0.00           \u2014           \u2014           \u2014"},
                      {kOpenedLineHasNoFrequency}},
        RecordRunCase{"opened_line_at_a_time",
                      scene([](rt::Scene& s) { s.openAt = 0.1; }),
                      {"--at", "0.2"},
                      0,
                      {"Unbalance, min(|I1|,|I2|) / max(|I1|,|I2|)   \u2014\n",
                       "no signal: the group's largest phase is below what the record resolves"},
                      {}},
        RecordRunCase{"noise_after_a_2500_a_fault",
                      scene([](rt::Scene& s) {
                          s.amperes = 25.0;
                          s.openAt = 0.1;
                          s.noise = 0.8;
                      }),
                      {"--at", "0.2", "-f", "json"},
                      0,
                      {"\"unbalance\":null,"},
                      {}},
        RecordRunCase{"peaks_read_rms",
                      scene([](rt::Scene& s) { s.peaksReadRms = true; }),
                      {"--rms-scaled", "--at", "0.2", "-f", "csv"},
                      0,
                      {kTruthRow},
                      {}},
        RecordRunCase{"peaks_read_rms_said_in_the_report",
                      scene([](rt::Scene& s) { s.peaksReadRms = true; }),
                      {"--rms-scaled", "--from", "0.19", "--to", "0.21"},
                      0,
                      {"Samples            peaks read RMS: multiplied by \u221A2 (--rms-scaled)"},
                      {}},
        RecordRunCase{
            "dead_reference_voltage",
            scene(
                [](rt::Scene& s) {
                    s.voltages = true;
                    s.deadVa = true;
                }),
            {"--at", "0.2", "-f", "csv"},
            0,
            {"0.200000,I,100.00,120.00,100.00,0.00,50.00,-120.00,16.67,60.00,83.33,120.00,"
             "16.67,180.00,0.20,20.00,"},
            {}},
        RecordRunCase{"dead_reference_voltage_said",
                      scene(
                          [](rt::Scene& s) {
                              s.voltages = true;
                              s.deadVa = true;
                          }),
                      {"-f", "csv"},
                      0,
                      {},
                      {"scene.cfg: from 0.0161458 s, angles are measured from channel VB: the "
                       "reference channel VA has no signal\n"}},
        RecordRunCase{"timestamps_repeat",
                      scene(
                          [](rt::Scene& s) {
                              s.rate = 3840.0;
                              s.timestamped = true;
                              s.stampSeconds = 1e-3;
                          }),
                      {"-f", "csv"},
                      1,
                      {},
                      {"are gaps: two of their samples share one timestamp, so the timestamps "
                       "cannot place the samples",
                       "no window of the record could be estimated"}},
        RecordRunCase{
            "scaling_beyond_the_range_of_numbers",
            {},
            {"-f", "csv"},
            4,
            {},
            {"scene.dat: sample 1: channel IB: a\u00B7x + b is beyond the range of numbers "
             "(a = 1e+308, b = 0.37)"},
            [](std::string& cfg) { replaceNumberAfter(cfg, "2,IB,B,LINE1,A,", "1e308"); }},
        RecordRunCase{
            "blank_start_time_warned",
            {},
            {"--from", "0.19", "--to", "0.21"},
            0,
            {"Start              not given"},
            {"trivane-cli: warning: ", "scene.cfg:9: start time is blank\n"},
            [](std::string& cfg) { cfg.replace(cfg.find("24/03/2011,12:30:00.000000"), 26, ","); }},
        // Evenly spaced timestamps contradict the rate, and the signal's
        // cycles say which is right.
        RecordRunCase{"rate_of_1e300_against_its_timestamps",
                      {},
                      {"--at", "0.2", "-f", "csv"},
                      0,
                      {kTruthRow},
                      {"scene.dat: samples 1-480 lie evenly 520.833 \u00B5s apart by their "
                       "timestamps (1920 Hz), not at the declared 1e+300 Hz",
                       "so the timestamps' rate, nearer the nominal 60 Hz, times them\n"},
                      [](std::string& cfg) { cfg.replace(cfg.find("\n1920,"), 6, "\n1e300,"); }},
        RecordRunCase{
            "frequency_of_1e_minus_300",
            {},
            {"--frequency", "1e-300"},
            4,
            {},
            {"scene.cfg: 1.92e+303 samples per cycle at 1e-300 Hz: phasors need between 4 "
             "and 1048576\n"}},
        RecordRunCase{"forty_thousand_channels_under_a_memory_limit",
                      {},
                      {"--at", "0.05", "-f", "json"},
                      0,
                      {"\"group\":\"I13332\","},
                      // A step of 1 A at four samples a cycle cannot resolve
                      // a frequency to a few millihertz.
                      {"many.cfg: the frequency is not measured in the first 0.0625 s: no group "
                       "has a positive sequence strong enough to measure; the windows are "
                       "estimated at the declared 60 Hz\n"},
                      nullptr,
                      manyChannels,
                      "ulimit -v 600000; "}),
    [](const auto& row) { return row.param.name; });

}  // namespace
