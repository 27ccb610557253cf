// SPDX-License-Identifier: GPL-3.0-or-later
// trivane-cli --summary --remote from outside the process: the records of
// both ends of a line with a fault 24 km from this end, the remote recorder
// started 33 degrees later and its clock 7 ms wrong; aligned, located from
// both ends, and each end's single-ended result beside.

#include <gtest/gtest.h>

#include <complex>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fault_network.h"
#include "line_end_records.h"
#include "tests/tools/cli_process.h"

namespace {

namespace fs = std::filesystem;
namespace rt = trivane::recording::testing;
using trivane::cli::test::ProcessRun;
using trivane::cli::test::runCli;

constexpr double kRemoteStart = 33.0 / 360.0 / 50.0;

class TwoEndedCli : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::path(::testing::TempDir()) / ("trivane_two_ended_" + std::string(info->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        network_.loadAngleDegrees = 20.0;
        const rt::FaultCase fault{"AG", 0.3, 10.0};
        local_ = rt::writeLineEnd(dir_.string(), "here", network_, fault, rt::End::Sending);
        rt::LineRecorder far;
        far.startAfter = kRemoteStart;
        far.clockError = 0.007;
        remote_ =
            rt::writeLineEnd(dir_.string(), "there", network_, fault, rt::End::Receiving, far);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::vector<std::string> arguments(std::vector<std::string> more) const {
        const auto polar = [](std::complex<double> z) {
            return std::to_string(std::abs(z)) + "@" +
                   std::to_string(std::arg(z) * 180.0 / 3.141592653589793);
        };
        std::vector<std::string> all{"--recording",
                                     local_,
                                     "--remote",
                                     remote_,
                                     "--summary",
                                     "--line-z1",
                                     polar(network_.lineZ1),
                                     "--line-z0",
                                     polar(network_.lineZ0),
                                     "--line-length",
                                     "80 km"};
        all.insert(all.end(), more.begin(), more.end());
        return all;
    }

    fs::path dir_;
    rt::Network network_;
    std::string local_;
    std::string remote_;
};

TEST_F(TwoEndedCli, JsonSaysHowTheEndsWereAlignedAndWhereTheFaultIs) {
    const ProcessRun result = runCli(dir_, arguments({"-f", "json"}));
    ASSERT_EQ(result.code, 0) << result.err;
    const auto summary = nlohmann::json::parse(result.out);
    const auto& alignment = summary.at("alignment");
    EXPECT_EQ(alignment.at("by"), "inception");
    EXPECT_NEAR(alignment.at("offset_s").get<double>(), kRemoteStart, 1e-3);
    EXPECT_NEAR(alignment.at("clock_difference_s").get<double>(), kRemoteStart + 0.007, 1e-6);
    EXPECT_EQ(alignment.at("time_zone_offset_s").get<double>(), 0.0);
    EXPECT_TRUE(alignment.at("explanation").is_string());

    ASSERT_EQ(summary.at("faults").size(), 1U);
    ASSERT_EQ(summary.at("remote").at("faults").size(), 1U);
    ASSERT_EQ(summary.at("two_ended").size(), 1U);
    const auto& both = summary.at("two_ended")[0];
    EXPECT_EQ(both.at("fault"), 0);
    EXPECT_EQ(both.at("remote_fault"), 0);
    EXPECT_EQ(both.at("method"), "unsynchronised");
    EXPECT_EQ(both.at("location_unit"), "km");
    EXPECT_NEAR(both.at("location").get<double>(), 24.0, 0.4);
    EXPECT_NEAR(both.at("per_unit").get<double>(), 0.3, 0.005);
    EXPECT_TRUE(both.at("synchronisation_angle_deg").is_number());
    EXPECT_FALSE(both.at("synchronised").at("stands").get<bool>());
    EXPECT_NE(both.at("caveat").get<std::string>().find("inception"), std::string::npos);
    EXPECT_EQ(both.at("local_single_ended").at("loop"), "AG");
    // The remote's own place, counted from its end and from this one.
    const auto& there = both.at("remote_single_ended");
    EXPECT_NEAR(there.at("location").get<double>() + there.at("location_from_remote").get<double>(),
                80.0, 1e-9);
}

TEST_F(TwoEndedCli, AGivenOffsetPutsTheEndsOnOneTimeBase) {
    const ProcessRun result =
        runCli(dir_, arguments({"-f", "json", "--remote-offset", "0.00183333333"}));
    ASSERT_EQ(result.code, 0) << result.err;
    const auto summary = nlohmann::json::parse(result.out);
    EXPECT_EQ(summary.at("alignment").at("by"), "given");
    const auto& both = summary.at("two_ended")[0];
    EXPECT_EQ(both.at("method"), "synchronised") << both.dump();
    EXPECT_TRUE(both.at("synchronised").at("stands").get<bool>());
    EXPECT_NEAR(both.at("location").get<double>(), 24.0, 0.4);
    EXPECT_NEAR(both.at("synchronisation_angle_deg").get<double>(), 0.0, 1.0);
}

TEST_F(TwoEndedCli, TextReportsBothEndsAndTheLocationFromBoth) {
    const ProcessRun result = runCli(dir_, arguments({"-p", "1"}));
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_NE(result.out.find("Remote record        " + remote_), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("by the inception"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Fault 1 from both ends: 24.0 km from this end (unsynchronised)"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("Single-ended there"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\nRemote end\n"), std::string::npos) << result.out;
}

TEST_F(TwoEndedCli, WithoutTheLineAlignsOnlyAndARemoteThatCannotBeReadIsNamed) {
    const ProcessRun aligned =
        runCli(dir_, {"--recording", local_, "--remote", remote_, "--summary", "-f", "json"});
    ASSERT_EQ(aligned.code, 0) << aligned.err;
    const auto summary = nlohmann::json::parse(aligned.out);
    EXPECT_TRUE(summary.at("two_ended").is_null());
    EXPECT_EQ(summary.at("alignment").at("by"), "inception");

    const std::string missing = (dir_ / "missing.cfg").string();
    const ProcessRun unread =
        runCli(dir_, {"--recording", local_, "--remote", missing, "--summary"});
    EXPECT_EQ(unread.code, 4);
    EXPECT_NE(unread.err.find(missing), std::string::npos) << unread.err;

    const ProcessRun unasked = runCli(dir_, {"--recording", local_, "--remote-offset", "0.1"});
    EXPECT_EQ(unasked.code, 2);
    EXPECT_NE(unasked.err.find("--remote-offset requires --remote"), std::string::npos)
        << unasked.err;
}

}  // namespace
