// SPDX-License-Identifier: GPL-3.0-or-later
// trivane-cli --recording --summary and --events from outside the process, on
// a record written from a solved fault on a known line, with status channels
// that change at known samples.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fault_network.h"
#include "formats/result_fields.h"
#include "record_writer.h"
#include "tests/tools/cli_process.h"
#include "tests/tools/temporary_file.h"

namespace {

namespace fs = std::filesystem;
namespace rt = trivane::recording::testing;
using trivane::cli::test::linesOf;
using trivane::cli::test::ProcessRun;
using trivane::cli::test::runCli;
using trivane::comtrade::DataFormat;

constexpr double kInception = 0.103;
constexpr double kClearing = 0.183;
constexpr double kLineKm = 80.0;

class SummaryCli : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = trivane::cli::test::testFolder("trivane_summary_" + std::string(info->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        network_.loadAngleDegrees = 20.0;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The network's phase B to ground, 30 % down the line, cleared 80 ms on;
    // TRIP sets 12 ms after the inception, the breaker contact 52A opens at
    // the clearing.
    std::string writeFault(bool withVoltages = true, bool withCurrents = true) {
        const auto before = rt::beforeFault(network_);
        const auto during = rt::duringFault(network_, {"BG", 0.3, 3.0});
        rt::WaveScenario s;
        s.seconds = 0.3;
        s.stretches = {{0.0, false}, {kInception, true}, {kClearing, false}};
        if (withVoltages) {
            s.groups.push_back({"", true, {before.voltage, during.voltage, before.voltage}});
        }
        if (withCurrents) {
            s.groups.push_back({"", false, {before.current, during.current, {}}});
        }
        s.status = {"TRIP", "52A", "ZONE1"};
        s.toggles = {{115}, {0, 183}, {107, 120}};
        rt::WriterRecord record = rt::waveRecord(s, DataFormat::Binary);
        rt::WriterOptions options;
        options.format = DataFormat::Binary;
        options.rates = {{1000.0, record.values.size()}};
        return rt::writeRecord(dir_.string(), "fault", record, options);
    }

    std::vector<std::string> lineOptions() const {
        const auto polar = [](std::complex<double> z) {
            return std::to_string(std::abs(z)) + "@" +
                   std::to_string(std::arg(z) * 180.0 / 3.141592653589793);
        };
        return {"--line-z1",     polar(network_.lineZ1),
                "--line-z0",     polar(network_.lineZ0),
                "--line-length", "80 km"};
    }

    ProcessRun run(std::vector<std::string> arguments) const { return runCli(dir_, arguments); }

    fs::path dir_;
    rt::Network network_;
};

TEST_F(SummaryCli, JsonSummaryHoldsTheFaultItsPlaceAndTheSag) {
    const std::string path = writeFault();
    std::vector<std::string> arguments{"--recording", path, "--summary", "-f", "json", "-p", "4"};
    for (const std::string& option : lineOptions()) {
        arguments.push_back(option);
    }
    const ProcessRun result = run(arguments);
    ASSERT_EQ(result.code, 0) << result.err;
    ASSERT_EQ(linesOf(result.out).size(), 1U) << "one object";
    const auto summary = nlohmann::json::parse(result.out);
    EXPECT_NEAR(summary.at("trigger_s").get<double>(), 0.1, 1e-9);

    ASSERT_EQ(summary.at("faults").size(), 1U);
    const auto& fault = summary.at("faults")[0];
    EXPECT_EQ(fault.at("group"), "I");
    EXPECT_EQ(fault.at("fault_type"), "BG");
    EXPECT_EQ(fault.at("faulted_phases"), nlohmann::json::array({"IB"}));
    EXPECT_NEAR(fault.at("inception_s").get<double>(), kInception, 1.5e-3);
    EXPECT_NEAR(fault.at("clearing_s").get<double>(), kClearing, 1.5e-3);
    EXPECT_NEAR(fault.at("duration_s").get<double>(),
                fault.at("clearing_s").get<double>() - fault.at("inception_s").get<double>(), 1e-9);
    for (const char* window : {"prefault", "fault"}) {
        const auto& figures = fault.at(window);
        for (const char* key : {"time_s", "a_magnitude", "b_angle_deg", "c_magnitude"}) {
            EXPECT_TRUE(figures.at(key).is_number()) << window << " " << key;
        }
        for (const std::string_view key : trivane::kResultKeys) {
            EXPECT_TRUE(figures.contains(std::string(key))) << window << " " << key;
        }
    }
    const auto during = rt::duringFault(network_, {"BG", 0.3, 3.0});
    EXPECT_NEAR(fault.at("fault").at("b_magnitude").get<double>(), during.current[1].magnitude,
                2e-3 * during.current[1].magnitude);
    EXPECT_NEAR(fault.at("location").get<double>(), 0.3 * kLineKm, 0.005 * kLineKm);
    EXPECT_EQ(fault.at("location_unit"), "km");
    EXPECT_EQ(fault.at("location_method"), "takagi");
    EXPECT_EQ(fault.at("location_loop"), "BG");
    EXPECT_TRUE(fault.at("apparent_impedance").at("magnitude").is_number());

    ASSERT_EQ(summary.at("sags").size(), 1U);
    const auto& sag = summary.at("sags")[0];
    EXPECT_EQ(sag.at("group"), "V");
    EXPECT_EQ(sag.at("kind"), "sag");
    EXPECT_EQ(sag.at("phases"), nlohmann::json::array({"VB"}));
    const double reference = sag.at("reference").get<double>();
    EXPECT_NEAR(sag.at("residual").get<double>(), during.voltage[1].magnitude, 1e-3 * reference);
    EXPECT_NEAR(sag.at("residual_percent").get<double>(),
                100.0 * sag.at("residual").get<double>() / reference, 1e-2);
    EXPECT_TRUE(sag.at("end_s").is_number());

    // Without the line, the place is not known.
    const ProcessRun bare = run({"--recording", path, "--summary", "-f", "json"});
    ASSERT_EQ(bare.code, 0) << bare.err;
    const auto plain = nlohmann::json::parse(bare.out).at("faults")[0];
    for (const char* key :
         {"location", "location_unit", "location_method", "location_loop", "apparent_impedance"}) {
        EXPECT_TRUE(plain.at(key).is_null()) << key;
    }
}

TEST_F(SummaryCli, JsonEventsAreTheStatusChangesInTimeOrder) {
    const std::string path = writeFault();
    const ProcessRun all = run({"--recording", path, "--events", "-f", "json"});
    ASSERT_EQ(all.code, 0) << all.err;
    struct Row {
        double seconds;
        std::string channel;
        int value;
    };
    // 52A is set from the first sample: that is its state, not a change.
    const std::vector<Row> expected = {
        {0.107, "ZONE1", 1}, {0.115, "TRIP", 1}, {0.120, "ZONE1", 0}, {0.183, "52A", 0}};
    const std::vector<std::string> lines = linesOf(all.out);
    ASSERT_EQ(lines.size(), expected.size()) << all.out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto row = nlohmann::json::parse(lines[i]);
        EXPECT_NEAR(row.at("time_s").get<double>(), expected[i].seconds, 1e-9) << lines[i];
        EXPECT_EQ(row.at("channel"), expected[i].channel) << lines[i];
        EXPECT_EQ(row.at("value"), expected[i].value) << lines[i];
    }

    const ProcessRun some =
        run({"--recording", path, "--events", "-f", "csv", "--channels", "trip,52A"});
    ASSERT_EQ(some.code, 0) << some.err;
    EXPECT_EQ(some.out, "time_s,channel,value\n0.115000,TRIP,1\n0.183000,52A,0\n");

    const ProcessRun unknown = run({"--recording", path, "--events", "--channels", "CB OPEN"});
    EXPECT_EQ(unknown.code, 4);
    EXPECT_NE(unknown.err.find("no status channel named \"CB OPEN\""), std::string::npos)
        << unknown.err;
}

TEST_F(SummaryCli, TextSaysWhatItFoundAndWhatItCouldNotLookFor) {
    const struct {
        const char* name;
        bool voltages;
        bool currents;
        std::vector<const char*> parts;
    } rows[] = {
        {"both", true, true, {"Fault 1 in group I: BG (phase IB)", "Sag 1 in group V: phases VB"}},
        {"voltages only",
         true,
         false,
         {"none looked for: the record has no current group", "Sag 1 in group V"}},
        {"currents only",
         false,
         true,
         {"Fault 1 in group I: BG", "none looked for: the record has no voltage group",
          "none: the record has no voltages to go with"}},
    };
    for (const auto& row : rows) {
        std::vector<std::string> arguments{"--recording", writeFault(row.voltages, row.currents),
                                           "--summary"};
        for (const std::string& option : lineOptions()) {
            arguments.push_back(option);
        }
        const ProcessRun result = run(arguments);
        ASSERT_EQ(result.code, 0) << row.name << ": " << result.err;
        for (const char* part : row.parts) {
            EXPECT_NE(result.out.find(part), std::string::npos) << row.name << ": " << part << "\n"
                                                                << result.out;
        }
    }
}

TEST_F(SummaryCli, AGroupNamedByTheUserKeepsTheGroupsOfTheOtherQuantity) {
    const std::string path = writeFault();
    for (const std::vector<std::string>& named :
         {std::vector<std::string>{"--currents", "IA,IB,IC"},
          std::vector<std::string>{"--voltages", "VA,VB,VC"}}) {
        std::vector<std::string> arguments{"--recording", path, "--summary", named[0], named[1]};
        for (const std::string& option : lineOptions()) {
            arguments.push_back(option);
        }
        const ProcessRun result = run(arguments);
        ASSERT_EQ(result.code, 0) << named[0] << ": " << result.err;
        // The fault is placed on the line: its voltages are still there.
        for (const char* part :
             {"Fault 1 in group I: BG (phase IB)", "Sag 1 in group V", "Location           "}) {
            EXPECT_NE(result.out.find(part), std::string::npos) << named[0] << ": " << part << "\n"
                                                                << result.out;
        }
        EXPECT_EQ(result.out.find("no voltage group"), std::string::npos) << result.out;
        EXPECT_EQ(result.out.find("no current group"), std::string::npos) << result.out;
    }
}

TEST_F(SummaryCli, ChannelsLeftOutOfEveryGroupAreNamedWithWhy) {
    const auto before = rt::beforeFault(network_);
    rt::WaveScenario s;
    s.seconds = 0.2;
    s.groups = {{"", true, {before.voltage}}, {"", false, {before.current}}};
    rt::WriterRecord record = rt::waveRecord(s, DataFormat::Binary32);
    // An angle a relay worked out, recorded beside its samples.
    record.analog.push_back({"VA Angle", "", "deg"});
    for (std::vector<double>& sample : record.values) {
        sample.push_back(0.0);
    }
    rt::WriterOptions options;
    options.rates = {{1000.0, record.values.size()}};
    const std::string path = rt::writeRecord(dir_.string(), "angle", record, options);
    const std::string warning =
        "channel VA Angle was left out of every group: it holds computed values, not samples";

    const ProcessRun json = run({"--recording", path, "--summary", "-f", "json"});
    ASSERT_EQ(json.code, 0) << json.err;
    EXPECT_EQ(nlohmann::json::parse(json.out).at("warnings"), nlohmann::json::array({warning}));
    const ProcessRun text = run({"--recording", path, "--summary"});
    EXPECT_NE(text.out.find("Warning              " + warning), std::string::npos) << text.out;
    const ProcessRun rows = run({"--recording", path, "-f", "csv"});
    ASSERT_EQ(rows.code, 0) << rows.err;
    EXPECT_EQ(rows.err, "trivane-cli: warning: " + path + ": " + warning + "\n");
}

TEST_F(SummaryCli, ARecordWithoutAFaultSaysSoAndSaysWhereItLooked) {
    rt::WaveScenario s;
    s.seconds = 0.2;
    const auto before = rt::beforeFault(network_);
    s.groups = {{"", true, {before.voltage}}, {"", false, {before.current}}};
    rt::WriterRecord record = rt::waveRecord(s, DataFormat::Binary32);
    rt::WriterOptions options;
    options.rates = {{1000.0, record.values.size()}};
    const std::string path = rt::writeRecord(dir_.string(), "quiet", record, options);

    const ProcessRun text = run({"--recording", path, "--summary"});
    ASSERT_EQ(text.code, 0) << text.err;
    EXPECT_NE(
        text.out.find("Faults               no fault found in I (looked for from 0.020000 s)"),
        std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("Sags and swells      none in V"), std::string::npos) << text.out;
    const ProcessRun json = run({"--recording", path, "--summary", "-f", "json"});
    ASSERT_EQ(json.code, 0) << json.err;
    EXPECT_EQ(json.out,
              "{\"frequency\":{\"nominal_hz\":50.000,\"measured_hz\":50.000,\"used_hz\":50.000,"
              "\"channel\":\"V\"},\"warnings\":[],\"rotation\":{\"used\":\"abc\",\"found\":"
              "\"abc\",\"given\":false},\"trigger_s\":0.100000,"
              "\"faults_looked_for_from_s\":0.020000,\"faults\":[],\"disturbances\":[],"
              "\"sags\":[],\"voltage_references\":[{\"group\":\"V\",\"reference\":65.88,"
              "\"source\":\"pre-event\",\"note\":\"65.88, the voltage before the first "
              "event\"}]}\n");

    // Under a cycle holds nothing to compare a cycle later with: nothing is
    // looked for, and the summary says so rather than "no fault".
    s.seconds = 0.015;
    record = rt::waveRecord(s, DataFormat::Binary32);
    options.rates = {{1000.0, record.values.size()}};
    const std::string brief = rt::writeRecord(dir_.string(), "brief", record, options);
    const ProcessRun shortText = run({"--recording", brief, "--summary"});
    ASSERT_EQ(shortText.code, 0) << shortText.err;
    EXPECT_NE(shortText.out.find("none looked for: the record is too short"), std::string::npos)
        << shortText.out;
    const ProcessRun shortJson = run({"--recording", brief, "--summary", "-f", "json"});
    EXPECT_TRUE(nlohmann::json::parse(shortJson.out).at("faults_looked_for_from_s").is_null());
}

// A record whose data breaks off is summarised, and its changes listed, up to
// the break: the output says where the data stops, and the code is 5.
TEST_F(SummaryCli, DataThatBreaksOffIsReadToTheBreak) {
    const struct {
        const char* name;
        std::size_t keptSamples;
        std::vector<std::string> warnings;  ///< parts of the JSON's warnings
        bool faultsLookedFor;
    } rows[] = {
        {"a_cycle_and_more_left",
         150,
         {"fault.dat: sample 151: the data ends after 150 of the 300 samples the configuration "
          "declares, at 0.149 s; what follows is not in the file"},
         true},
        {"less_than_a_window_left",
         12,
         {"the data ends after 12 of the 300 samples",
          "the samples read span 0.011 s, less than the 0.02 s one window takes, so no phasor "
          "can be estimated"},
         false},
    };
    for (const auto& row : rows) {
        const std::string path = writeFault();
        {
            const fs::path dat = fs::path(path).replace_extension(".dat");
            // BINARY: 8 bytes of number and stamp, 6 values of 2 bytes, one status word.
            fs::resize_file(dat, row.keptSamples * (8 + 6 * 2 + 2) + 5);
        }
        const ProcessRun json = run({"--recording", path, "--summary", "-f", "json"});
        EXPECT_EQ(json.code, 5) << row.name << "\n" << json.err;
        const auto parsed = nlohmann::json::parse(json.out);
        std::string warnings;
        for (const auto& warning : parsed["warnings"]) {
            warnings += warning.get<std::string>() + "\n";
        }
        for (const std::string& part : row.warnings) {
            EXPECT_NE(warnings.find(part), std::string::npos) << row.name << "\n" << warnings;
        }
        EXPECT_EQ(parsed["faults_looked_for_from_s"].is_null(), !row.faultsLookedFor) << row.name;
        EXPECT_NE(json.err.find("the data ends after"), std::string::npos) << json.err;

        const ProcessRun text = run({"--recording", path, "--summary"});
        EXPECT_EQ(text.code, 5) << row.name;
        EXPECT_NE(text.out.find("Warning              " + dir_.string()), std::string::npos)
            << text.out;

        const ProcessRun events = run({"--recording", path, "--events", "-f", "csv"});
        EXPECT_EQ(events.code, 5) << row.name;
        EXPECT_EQ(linesOf(events.out).front(), "time_s,channel,value");
        const ProcessRun windows = run({"--recording", path, "-f", "csv"});
        EXPECT_EQ(windows.code, 5) << row.name;
    }
}

TEST_F(SummaryCli, WarningsAndWhatIsNotAFaultReadAlikeInJsonAndText) {
    // The fault 30 % down the network's line, on a line given as a quarter
    // of it: beyond the far end. And a record of a load step alone.
    const std::string fault = writeFault();
    const auto polar = [](std::complex<double> z) {
        return std::to_string(std::abs(z)) + "@" +
               std::to_string(std::arg(z) * 180.0 / 3.141592653589793);
    };
    const std::vector<std::string> shortLine = {"--line-z1",     polar(network_.lineZ1 * 0.25),
                                                "--line-z0",     polar(network_.lineZ0 * 0.25),
                                                "--line-length", "20 km"};
    std::vector<std::string> json{"--recording", fault, "--summary", "-f", "json"};
    std::vector<std::string> text{"--recording", fault, "--summary"};
    json.insert(json.end(), shortLine.begin(), shortLine.end());
    text.insert(text.end(), shortLine.begin(), shortLine.end());
    const ProcessRun jsonRun = run(json);
    const ProcessRun textRun = run(text);
    ASSERT_EQ(jsonRun.code, 0) << jsonRun.err;
    ASSERT_EQ(textRun.code, 0) << textRun.err;
    const auto found = nlohmann::json::parse(jsonRun.out).at("faults").at(0);
    EXPECT_EQ(found.at("location_outside"), "beyond the far end");
    EXPECT_NEAR(found.at("location_per_unit").get<double>(), 1.2, 0.01);
    ASSERT_FALSE(found.at("warnings").empty());
    for (const auto& warning : found.at("warnings")) {
        const std::string line = "Warning            " + warning.get<std::string>();
        EXPECT_NE(textRun.out.find(line), std::string::npos) << line << "\n" << textRun.out;
    }
    EXPECT_NE(found.at("warnings")[0].get<std::string>().find("beyond the line's far end"),
              std::string::npos);

    const auto before = rt::beforeFault(network_);
    rt::WaveScenario s;
    s.seconds = 0.3;
    s.stretches = {{0.0, false}, {kInception, false}};
    std::array<trivane::Phasor, 3> stepped = before.current;
    for (auto& p : stepped) {
        p.magnitude *= 1.4;
    }
    s.groups = {{"", true, {before.voltage, before.voltage}},
                {"", false, {before.current, stepped}}};
    rt::WriterRecord record = rt::waveRecord(s, DataFormat::Binary32);
    rt::WriterOptions options;
    options.rates = {{1000.0, record.values.size()}};
    const std::string step = rt::writeRecord(dir_.string(), "step", record, options);
    const ProcessRun stepJson = run({"--recording", step, "--summary", "-f", "json"});
    const ProcessRun stepText = run({"--recording", step, "--summary"});
    ASSERT_EQ(stepJson.code, 0) << stepJson.err;
    const auto summary = nlohmann::json::parse(stepJson.out);
    EXPECT_TRUE(summary.at("faults").empty());
    ASSERT_EQ(summary.at("disturbances").size(), 1U);
    const auto& change = summary.at("disturbances")[0];
    EXPECT_EQ(change.at("kind"), "load change");
    EXPECT_EQ(change.at("group"), "I");
    EXPECT_NEAR(change.at("start_s").get<double>(), kInception, 1.5e-3);
    EXPECT_TRUE(change.at("end_s").is_null());
    EXPECT_NE(stepText.out.find("Disturbance 1 in group I: load change, not a fault"),
              std::string::npos)
        << stepText.out;
    EXPECT_NE(
        stepText.out.find("Seen               " + change.at("description").get<std::string>()),
        std::string::npos)
        << stepText.out;
}

TEST_F(SummaryCli, LineAndModeOptionsAreCheckedBeforeTheRecordIsRead) {
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } rows[] = {
        {{"--summary", "-f", "csv"}, "--summary: the format is text or json"},
        {{"--summary", "--line-z1", "1@80"}, "--line-z1 requires --line-z0"},
        {{"--summary", "--line-z1", "0", "--line-z0", "3@75", "--line-length", "9"},
         "--line-z1: \"0\" is not an impedance"},
        {{"--summary", "--line-z1", "1@80", "--line-z0", "3@75", "--line-length", "9 k m"},
         "--line-length: \"9 k m\" is not a positive number"},
        {{"--summary", "--at", "0.1"}, "--at excludes --summary"},
        {{"--events", "--summary"}, "excludes"},
        {{"--channels", "TRIP"}, "--channels requires --events"},
    };
    for (const auto& row : rows) {
        std::vector<std::string> arguments{"--recording", (dir_ / "none.cfg").string()};
        arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
        const ProcessRun result = run(arguments);
        EXPECT_EQ(result.code, 2) << row.message;
        EXPECT_NE(result.err.find(row.message), std::string::npos) << result.err;
    }
}

}  // namespace
