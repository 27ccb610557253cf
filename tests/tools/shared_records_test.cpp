// SPDX-License-Identifier: GPL-3.0-or-later
// trivane-cli --summary on records written by other devices, held to what
// their samples show as established outside this project (the folder's
// expected.json): the fault each holds, and none where there is none. The
// folder is not part of the source tree: TRIVANE_SHARED_RECORDS names it,
// and without it these rows are skipped.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/tools/cli_process.h"

namespace {

namespace fs = std::filesystem;
using trivane::cli::test::ProcessRun;
using trivane::cli::test::runCli;

struct SharedRecord {
    const char* name;
    const char* file;
    std::vector<std::string> options;
    /// The fault's type; empty: no fault may be reported.
    std::optional<std::string> type;
    /// Its inception (or energisation) and clearing, and their tolerances.
    std::optional<double> inception;
    double inceptionTolerance = 0.001;
    std::optional<double> clearing;
    double clearingTolerance = 0.02;
    bool energised = false;
    /// No inception may be reported before this.
    std::optional<double> noInceptionBefore;
    bool noSags = false;
};

std::ostream& operator<<(std::ostream& out, const SharedRecord& row) {
    return out << row.name;
}

class SharedRecords : public ::testing::TestWithParam<SharedRecord> {};

TEST_P(SharedRecords, SayWhatTheirSamplesShow) {
    const SharedRecord& row = GetParam();
    const char* folder = std::getenv("TRIVANE_SHARED_RECORDS");
    if (folder == nullptr || !fs::exists(fs::path(folder) / row.file)) {
        GTEST_SKIP() << "TRIVANE_SHARED_RECORDS does not name the records' folder";
    }
    const fs::path dir =
        fs::path(::testing::TempDir()) / ("trivane_shared_" + std::string(row.name));
    fs::create_directories(dir);
    std::vector<std::string> arguments{"--recording",
                                       (fs::path(folder) / row.file).string(),
                                       "--summary",
                                       "-f",
                                       "json",
                                       "-p",
                                       "4"};
    arguments.insert(arguments.end(), row.options.begin(), row.options.end());
    const ProcessRun result = runCli(dir, arguments);
    fs::remove_all(dir);
    ASSERT_EQ(result.code, 0) << result.err;
    const auto summary = nlohmann::json::parse(result.out);
    const auto& faults = summary.at("faults");
    if (!row.type) {
        if (row.noInceptionBefore) {
            for (const auto& fault : faults) {
                ASSERT_TRUE(fault.at("inception_s").is_number());
                EXPECT_GE(fault.at("inception_s").get<double>(), *row.noInceptionBefore);
            }
        } else {
            EXPECT_TRUE(faults.empty()) << faults.dump();
        }
    } else {
        ASSERT_EQ(faults.size(), 1U) << faults.dump();
        const auto& fault = faults[0];
        EXPECT_EQ(fault.at("fault_type"), *row.type);
        EXPECT_EQ(fault.at("energised_into_fault").get<bool>(), row.energised);
        if (row.inception) {
            EXPECT_NEAR(fault.at("inception_s").get<double>(), *row.inception,
                        row.inceptionTolerance);
        }
        if (row.clearing) {
            EXPECT_NEAR(fault.at("clearing_s").get<double>(), *row.clearing, row.clearingTolerance);
        }
    }
    if (row.noSags) {
        EXPECT_TRUE(summary.at("sags").empty()) << summary.at("sags").dump();
    }
}

INSTANTIATE_TEST_SUITE_P(ExpectedJson, SharedRecords,
                         ::testing::Values(
                             // A dead line closed onto B to ground: no reference before the close.
                             SharedRecord{"switch_onto_bg_fault",
                                          "switch_onto_bg_fault_1991.cfg",
                                          {},
                                          "BG",
                                          0.066,
                                          0.004,
                                          0.119,
                                          0.02,
                                          true,
                                          {},
                                          true},
                             // No power-system signal: no fault, no sag, no swell.
                             SharedRecord{"no_signal",
                                          "no_signal_binary32_2013.cfg",
                                          {},
                                          {},
                                          {},
                                          0.001,
                                          {},
                                          0.02,
                                          false,
                                          {},
                                          true},
                             // Energised at 0.041 s, whether into a fault not established.
                             SharedRecord{"energised_three_pole_trip",
                                          "energised_three_pole_trip_1991.cfg",
                                          {"--currents", "I Phase A,I Phase B,I Phase C",
                                           "--voltages", "V Phase A,V Phase B,V Phase C"},
                                          {},
                                          {},
                                          0.001,
                                          {},
                                          0.02,
                                          false,
                                          0.040,
                                          false}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
