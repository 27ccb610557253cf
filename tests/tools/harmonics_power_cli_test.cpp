// SPDX-License-Identifier: GPL-3.0-or-later
// trivane-cli --recording --harmonics and --power from outside the process, on
// writer-made records of known content, and each sag's place on the
// ride-through curves in --summary.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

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

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out(1);
    for (const char c : line) {
        if (c == ',') {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

class SpectrumPowerCli : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = trivane::cli::test::testFolder("trivane_spectrum_" + std::string(info->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Voltages VA, VB, VC (kV) and, given, currents IA, IB, IC in `currentUnit`,
    // each phase's tones a third of a cycle apart at their own order.
    std::string write(const std::vector<rt::Tone>& voltage, const std::vector<rt::Tone>& current,
                      double rate, double seconds, const std::string& currentUnit = "A") {
        std::vector<rt::WaveformChannel> channels;
        const char* phases[] = {"A", "B", "C"};
        const auto shifted = [](std::vector<rt::Tone> tones, int p) {
            for (rt::Tone& tone : tones) {
                tone.angleDegrees -= 120.0 * p * std::round(tone.frequency / 50.0);
            }
            return rt::tonesOf(tones);
        };
        for (int p = 0; p < 3; ++p) {
            channels.push_back(
                {{std::string("V") + phases[p], phases[p], "kV"}, shifted(voltage, p)});
        }
        for (int p = 0; p < 3 && !current.empty(); ++p) {
            channels.push_back(
                {{std::string("I") + phases[p], phases[p], currentUnit}, shifted(current, p)});
        }
        auto record = rt::waveformRecord(
            channels, rt::evenTimes(rate, static_cast<std::size_t>(std::llround(rate * seconds))),
            DataFormat::Float32);
        rt::WriterOptions options;
        options.format = DataFormat::Float32;
        options.rates = {{rate, record.values.size()}};
        return rt::writeRecord(dir_.string(), "tones", record, options);
    }

    ProcessRun run(const std::vector<std::string>& arguments) { return runCli(dir_, arguments); }

    fs::path dir_;
};

TEST_F(SpectrumPowerCli, HarmonicRowsGiveTheSubgroupsAndDistortion) {
    const std::string path = write({{50.0, 230.0}, {250.0, 11.5}, {255.0, 1.0}}, {}, 6400.0, 0.6);
    const ProcessRun csv =
        run({"--recording", path, "--harmonics", "--channels", "VA", "-f", "csv", "-p", "3"});
    ASSERT_EQ(csv.code, 0) << csv.err;
    EXPECT_EQ(csv.err, "");
    const std::vector<std::string> lines = linesOf(csv.out);
    ASSERT_EQ(lines.size(), 4u);  // the header and three windows of 0.2 s
    const std::vector<std::string> header = fields(lines[0]);
    ASSERT_EQ(header.size(), 2u + 51u + 2u);
    EXPECT_EQ(header[0], "time_s");
    EXPECT_EQ(header[1], "channel");
    EXPECT_EQ(header[2], "h0");
    EXPECT_EQ(header[52], "h50");
    EXPECT_EQ(header[53], "thd_percent");
    EXPECT_EQ(header[54], "thds_percent");
    const std::vector<std::string> row = fields(lines[1]);
    EXPECT_EQ(row[0], "0.199844");
    EXPECT_EQ(row[1], "VA");
    EXPECT_EQ(row[3], "230.000");
    EXPECT_EQ(row[7], "11.543");
    EXPECT_EQ(row[53], "5.000");
    EXPECT_EQ(row[54], "5.019");

    const ProcessRun json = run(
        {"--recording", path, "--harmonics", "--interharmonics", "--channels", "VB", "-f", "json"});
    ASSERT_EQ(json.code, 0) << json.err;
    const nlohmann::json first = nlohmann::json::parse(linesOf(json.out)[0]);
    EXPECT_EQ(first.at("channel"), "VB");
    EXPECT_NEAR(first.at("h5").get<double>(), 11.54, 1e-9);
    EXPECT_NEAR(first.at("ih0").get<double>(), 0.0, 1e-9);
    EXPECT_TRUE(first.contains("ih49"));
    EXPECT_FALSE(first.contains("ih50"));
}

TEST_F(SpectrumPowerCli, WhatTheRateDoesNotHoldIsEmptyAndSaid) {
    const std::string path = write({{50.0, 230.0}, {450.0, 5.0}}, {}, 1000.0, 0.4);
    const ProcessRun csv =
        run({"--recording", path, "--harmonics", "--channels", "VA", "-f", "csv"});
    ASSERT_EQ(csv.code, 0) << csv.err;
    const std::vector<std::string> row = fields(linesOf(csv.out)[1]);
    EXPECT_EQ(row[2 + 9], "5.00");
    EXPECT_EQ(row[2 + 10], "");
    EXPECT_EQ(row[2 + 50], "");
    EXPECT_NE(csv.err.find("give no harmonic above the 9th: their samples hold to 500 Hz"),
              std::string::npos)
        << csv.err;
    EXPECT_NE(csv.err.find("THD and THDS cover the 2nd to the 9th only"), std::string::npos)
        << csv.err;
    const ProcessRun json =
        run({"--recording", path, "--harmonics", "--channels", "VA", "-f", "json"});
    EXPECT_TRUE(nlohmann::json::parse(linesOf(json.out)[0]).at("h10").is_null());
}

TEST_F(SpectrumPowerCli, OneCycleSpectraAtTheStep) {
    const std::string path = write({{50.0, 100.0}, {100.0, 20.0}, {250.0, 7.0}}, {}, 4800.0, 0.1);
    const ProcessRun csv = run({"--recording", path, "--harmonics", "--step", "cycle", "--channels",
                                "VA", "-f", "csv", "-p", "3"});
    ASSERT_EQ(csv.code, 0) << csv.err;
    const std::vector<std::string> lines = linesOf(csv.out);
    ASSERT_EQ(lines.size(), 1u + 5u);
    EXPECT_EQ(lines[0],
              "time_s,channel,h0,h1,h2,h3,h4,h5,h6,h7,h8,h9,h10,h11,h12,h13,h14,h15,thd_percent,"
              "h2_ratio_percent,h5_ratio_percent");
    const std::vector<std::string> row = fields(lines[1]);
    EXPECT_EQ(row[0], "0.019792");
    EXPECT_EQ(row[3], "100.000");
    EXPECT_EQ(row[19], "20.000");
    EXPECT_EQ(row[20], "7.000");
}

TEST_F(SpectrumPowerCli, PowerRowsPerPhaseInTotalAndInTheProductUnit) {
    const std::string path = write({{50.0, 1.0}}, {{50.0, 1.0, -30.0}}, 4800.0, 0.1);
    const ProcessRun json = run({"--recording", path, "--power", "-f", "json", "-p", "3"});
    ASSERT_EQ(json.code, 0) << json.err;
    const std::vector<std::string> lines = linesOf(json.out);
    ASSERT_EQ(lines.size(), 5u);
    const nlohmann::json row = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(row.at("group"), "I");
    EXPECT_DOUBLE_EQ(row.at("p_a").get<double>(), 0.866);
    EXPECT_DOUBLE_EQ(row.at("q_a").get<double>(), 0.5);
    EXPECT_DOUBLE_EQ(row.at("pf_a").get<double>(), 0.866);
    EXPECT_DOUBLE_EQ(row.at("p_total").get<double>(), 2.598);
    EXPECT_DOUBLE_EQ(row.at("se").get<double>(), 3.0);
    EXPECT_DOUBLE_EQ(row.at("su1").get<double>(), 0.0);
    EXPECT_EQ(row.at("power_unit"), "kW");
    const ProcessRun csv = run({"--recording", path, "--power", "-f", "csv"});
    EXPECT_EQ(fields(linesOf(csv.out)[0]).back(), "power_unit");
    EXPECT_EQ(fields(linesOf(csv.out)[0])[2], "p_a");
}

TEST_F(SpectrumPowerCli, PowerSaysWhatItCannotDo) {
    const std::string unitless = write({{50.0, 1.0}}, {{50.0, 1.0}}, 4800.0, 0.1, "");
    const ProcessRun units = run({"--recording", unitless, "--power", "-f", "csv"});
    ASSERT_EQ(units.code, 0) << units.err;
    EXPECT_NE(units.err.find("do not multiply to a unit of power"), std::string::npos) << units.err;
    EXPECT_EQ(fields(linesOf(units.out)[1]).back(), "kV*(no unit)");

    const std::string voltagesOnly = write({{50.0, 1.0}}, {}, 4800.0, 0.1);
    const ProcessRun none = run({"--recording", voltagesOnly, "--power"});
    EXPECT_EQ(none.code, 4);
    EXPECT_NE(none.err.find("no power without a current group"), std::string::npos) << none.err;
}

TEST_F(SpectrumPowerCli, TheModesOptionsAreChecked) {
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } rows[] = {
        {{"--interharmonics"}, "--interharmonics requires --harmonics"},
        {{"--harmonics", "--aggregate", "--step", "cycle"}, "excludes"},
        {{"--harmonics", "--summary"}, "excludes"},
        {{"--power", "--harmonics"}, "excludes"},
        {{"--power", "--at", "0.1"}, "excludes"},
        {{"--power", "--channels", "VA"},
         "--channels requires --events, --harmonics or --write-comtrade"},
    };
    for (const auto& row : rows) {
        std::vector<std::string> arguments{"--recording", (dir_ / "none.cfg").string()};
        arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
        const ProcessRun result = run(arguments);
        EXPECT_EQ(result.code, 2) << row.message;
        EXPECT_NE(result.err.find(row.message), std::string::npos) << result.err;
    }
}

TEST_F(SpectrumPowerCli, EachSagHasItsPlaceOnTheCurves) {
    // 60 % for 150 ms: below the ITIC curve's 70 %, inside SEMI F47's 50 %.
    rt::WaveScenario s;
    s.seconds = 0.5;
    s.stretches = {{0.0, false}, {0.1, false}, {0.25, false}};
    const std::array<trivane::Phasor, 3> full{{{63.5, 0.0}, {63.5, -120.0}, {63.5, 120.0}}};
    const std::array<trivane::Phasor, 3> low{{{38.1, 0.0}, {38.1, -120.0}, {38.1, 120.0}}};
    s.groups = {rt::WaveGroup{"", true, {full, low, full}}};
    rt::WriterRecord record = rt::waveRecord(s, DataFormat::Binary32);
    rt::WriterOptions options;
    options.format = DataFormat::Binary32;
    options.rates = {{s.rate, record.values.size()}};
    const std::string path = rt::writeRecord(dir_.string(), "sag", record, options);
    const ProcessRun json = run({"--recording", path, "--summary", "-f", "json", "-p", "3"});
    ASSERT_EQ(json.code, 0) << json.err;
    const nlohmann::json sag = nlohmann::json::parse(json.out).at("sags").at(0);
    const nlohmann::json& curves = sag.at("curves");
    ASSERT_EQ(curves.size(), 3u);
    const double residual = sag.at("residual_percent").get<double>() / 100.0;
    const double duration = sag.at("duration_s").get<double>();
    ASSERT_GT(duration, 0.15);
    ASSERT_LT(duration, 0.5);
    EXPECT_EQ(curves[0].at("curve"), "ITIC");
    EXPECT_DOUBLE_EQ(curves[0].at("limit_percent").get<double>(), 70.0);
    EXPECT_NEAR(curves[0].at("severity").get<double>(), (1.0 - residual) / 0.3, 1e-3);
    EXPECT_FALSE(curves[0].at("rides_through").get<bool>());
    EXPECT_EQ(curves[1].at("curve"), "SEMI F47");
    EXPECT_TRUE(curves[1].at("rides_through").get<bool>());
    EXPECT_EQ(curves[2].at("curve"), "IEEE 1668");
    EXPECT_FALSE(curves[0].at("severity_at_least").get<bool>());

    const ProcessRun text = run({"--recording", path, "--summary"});
    EXPECT_NE(
        text.out.find("  ITIC severity      1.33 against 70.00 % for 0.180 s: outside the curve\n"
                      "  SEMI F47 severity  0.80 against 50.00 % for 0.180 s: rides through\n"),
        std::string::npos)
        << text.out;
}

}  // namespace
