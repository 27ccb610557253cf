// SPDX-License-Identifier: GPL-3.0-or-later
// trivane-cli --write-comtrade from outside the process: a record converted,
// cut and cut down to some channels, what the copy does not hold as the
// record did said on standard error, the options checked before anything is
// read, and the record read never written over.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "comtrade/record.h"
#include "comtrade/record_content.h"
#include "record_writer.h"
#include "tests/tools/cli_process.h"

namespace {

namespace fs = std::filesystem;
namespace rt = trivane::recording::testing;
using trivane::cli::test::contentOf;
using trivane::cli::test::ProcessRun;
using trivane::cli::test::runCli;
using trivane::comtrade::DataFormat;

class WriteCli : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::path(::testing::TempDir()) / ("trivane_write_" + std::string(info->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        rt::FaultScenario scenario;
        rt::WriterRecord record = rt::faultRecord(scenario, DataFormat::Binary32);
        rt::WriterOptions options;
        options.rates = {{scenario.rate, record.values.size()}};
        record_ = rt::writeRecord(dir_.string(), "fault", record, options);
    }
    void TearDown() override { fs::remove_all(dir_); }

    ProcessRun run(std::vector<std::string> more) const {
        std::vector<std::string> arguments{"--recording", record_};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return runCli(dir_, arguments);
    }

    fs::path dir_;
    std::string record_;
};

TEST_F(WriteCli, WritesAStretchOfSomeChannelsInAnotherFormat) {
    const std::string out = (dir_ / "cut.cff").string();
    const ProcessRun result =
        run({"--write-comtrade", out, "--format-out", "binary", "--from", "0.05", "--to", "0.2",
             "--channels", "IA,IB,IC,trip", "-f", "json"});
    ASSERT_EQ(result.code, 0) << result.err;
    const auto written = nlohmann::json::parse(result.out);
    EXPECT_EQ(written.at("files"), nlohmann::json::array({out}));
    EXPECT_EQ(written.at("revision"), 2013);
    EXPECT_EQ(written.at("format"), "BINARY");
    EXPECT_EQ(written.at("analog_channels"), 3);
    EXPECT_EQ(written.at("status_channels"), 1);
    EXPECT_EQ(written.at("samples"), 151);
    EXPECT_NEAR(written.at("from_s").get<double>(), 0.05, 1e-9);
    EXPECT_NEAR(written.at("to_s").get<double>(), 0.2, 1e-9);
    // The record's 32-bit steps do not fit 16 bits: each current says its own.
    ASSERT_EQ(written.at("notes").size(), 3U);
    EXPECT_EQ(written.at("notes")[0].get<std::string>().rfind("channel IA: written in steps of", 0),
              0U);
    EXPECT_NE(result.err.find("trivane-cli: note: channel IC: written in steps of"),
              std::string::npos)
        << result.err;

    const trivane::comtrade::RecordSource copy = trivane::comtrade::openRecord(out);
    EXPECT_EQ(copy.config.format, DataFormat::Binary);
    ASSERT_EQ(copy.config.analog.size(), 3U);
    EXPECT_EQ(copy.config.status[0].name, "TRIP");
    EXPECT_EQ(copy.config.start.isoText(), "2011-03-24T12:30:00.050000");
    const ProcessRun summary = runCli(dir_, {"--recording", out, "--summary", "-f", "json"});
    ASSERT_EQ(summary.code, 0) << summary.err;
    EXPECT_EQ(nlohmann::json::parse(summary.out).at("faults").size(), 1U);
}

TEST_F(WriteCli, KeepsTheRecordsOwnFormatAndSaysWhatItWrote) {
    const std::string out = (dir_ / "copy.cfg").string();
    const ProcessRun result = run({"--write-comtrade", out});
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_TRUE(result.err.empty()) << result.err;
    EXPECT_NE(result.out.find("Written          " + out + ", " + (dir_ / "copy.dat").string()),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("As               COMTRADE 2013, BINARY32"), std::string::npos)
        << result.out;
    EXPECT_EQ(contentOf(dir_ / "copy.dat"), contentOf(dir_ / "fault.dat"));

    const ProcessRun old = run({"--write-comtrade", out, "--revision-out", "1999"});
    ASSERT_EQ(old.code, 0) << old.err;
    EXPECT_EQ(trivane::comtrade::openRecord(out).config.format, DataFormat::Binary);
    EXPECT_NE(old.err.find("the time code \"+1h\""), std::string::npos) << old.err;
}

TEST_F(WriteCli, NeverWritesOverTheRecordItReads) {
    const std::string before = contentOf(fs::path(record_));
    const ProcessRun result = run({"--write-comtrade", record_});
    EXPECT_EQ(result.code, 3);
    EXPECT_NE(result.err.find("is a file of the record being read"), std::string::npos)
        << result.err;
    EXPECT_EQ(contentOf(fs::path(record_)), before);

    const ProcessRun nowhere = run({"--write-comtrade", (dir_ / "no" / "x.cfg").string()});
    EXPECT_EQ(nowhere.code, 3);
    EXPECT_NE(nowhere.err.find("cannot write " + (dir_ / "no").string()), std::string::npos)
        << nowhere.err;
}

TEST_F(WriteCli, OptionsAreCheckedBeforeTheRecordIsRead) {
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } rows[] = {
        {{"--write-comtrade", "x.txt"}, "--write-comtrade: OUT ends in .cfg"},
        {{"--write-comtrade", "x.cff", "--revision-out", "1999"},
         "one .cff file is a 2013 form; write a .cfg for 1999"},
        {{"--write-comtrade", "x.cfg", "--revision-out", "1999", "--format-out", "binary32"},
         "--format-out: BINARY32 is a 2013 data format; a 1999 record is ASCII or BINARY"},
        {{"--write-comtrade", "x.cfg", "--revision-out", "2001"}, "--revision-out"},
        {{"--write-comtrade", "x.cfg", "--format-out", "int16"}, "--format-out"},
        {{"--write-comtrade", "x.cfg", "--summary"}, "--summary excludes --write-comtrade"},
        {{"--write-comtrade", "x.cfg", "-f", "csv"},
         "--write-comtrade: the format is text or json"},
        {{"--format-out", "binary"}, "--format-out requires --write-comtrade"},
        {{"--channels", "IA"}, "--channels requires --events, --harmonics or --write-comtrade"},
    };
    for (const auto& row : rows) {
        std::vector<std::string> arguments{"--recording", (dir_ / "none.cfg").string()};
        arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
        const ProcessRun result = runCli(dir_, arguments);
        EXPECT_EQ(result.code, 2) << row.message;
        EXPECT_NE(result.err.find(row.message), std::string::npos) << result.err;
    }
}

}  // namespace
