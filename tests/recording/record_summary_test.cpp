// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/record_summary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "comtrade/record.h"
#include "record_writer.h"
#include "temp_dir.h"

// A record's duration has one definition, N sample periods, whether a front
// end reads the samples (the window, with the timestamps at hand) or streams
// them (the command line, which says it before reading any).

namespace trivane::recording {
namespace {

using testing::TempDir;

struct DurationCase {
    const char* name;
    std::vector<comtrade::RateSection> rates;  ///< empty: timed by the timestamps
    std::vector<std::int64_t> microseconds;
    std::optional<double> streamed;  ///< before the samples are read
    std::optional<double> held;      ///< with the samples in memory
};

void PrintTo(const DurationCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<std::int64_t> evenly(std::size_t count, std::int64_t step) {
    std::vector<std::int64_t> stamps;
    for (std::size_t n = 0; n < count; ++n) {
        stamps.push_back(static_cast<std::int64_t>(n) * step);
    }
    return stamps;
}

class RecordDuration : public ::testing::TestWithParam<DurationCase> {};

TEST_P(RecordDuration, IsTheSamplesPeriods) {
    const DurationCase& c = GetParam();
    testing::WriterRecord record;
    record.analog = {{"IA", "A"}, {"IB", "B"}, {"IC", "C"}};
    for (const std::int64_t stamp : c.microseconds) {
        record.values.push_back({0.0, 0.0, 0.0});
        record.statusValues.emplace_back();
        record.timestamps.push_back(stamp);
    }
    testing::WriterOptions options;
    options.format = comtrade::DataFormat::Ascii;
    options.rates = c.rates;
    TempDir dir;
    const comtrade::RecordSource source =
        comtrade::openRecord(testing::writeRecord(dir.path(), "r", record, options));
    const EstimateRun analysis(source, EstimateSettings{});
    const comtrade::HeldSamples held =
        comtrade::holdSamples(source, comtrade::ValueBasis::AsRecorded);

    const RecordSummary streamed = summarize(analysis);
    const RecordSummary whole = summarize(analysis, held);
    EXPECT_EQ(streamed.samples, c.microseconds.size());
    ASSERT_EQ(streamed.durationSeconds.has_value(), c.streamed.has_value());
    ASSERT_EQ(whole.durationSeconds.has_value(), c.held.has_value());
    if (c.streamed) {
        EXPECT_NEAR(*streamed.durationSeconds, *c.streamed, 1e-12);
    }
    if (c.held) {
        EXPECT_NEAR(*whole.durationSeconds, *c.held, 1e-12);
    }
    if (!c.rates.empty()) {
        // The last sample's time and its own period: where the next would be.
        EXPECT_NEAR(*whole.durationSeconds, held.seconds.back() + 1.0 / c.rates.back().rateHz,
                    1e-12);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Records, RecordDuration,
    ::testing::Values(
        DurationCase{"one_rate", {{1000.0, 300}}, evenly(300, 1000), 0.3, 0.3},
        DurationCase{"one_rated_sample", {{1000.0, 1}}, evenly(1, 1000), 0.001, 0.001},
        // 60 samples at 1 kHz, then 140 at 2 kHz.
        DurationCase{"two_rates", {{1000.0, 60}, {2000.0, 200}}, evenly(200, 1000), 0.13, 0.13},
        DurationCase{"even_timestamps", {}, evenly(5, 1000), std::nullopt, 0.005},
        // 3 ms from first to last over two periods: a mean period of 1.5 ms.
        DurationCase{"uneven_timestamps", {}, {0, 1000, 3000}, std::nullopt, 0.0045},
        DurationCase{"one_timestamped_sample", {}, {0}, std::nullopt, std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(RecordSummary, NamesTheGroupsAndTheReferenceAsTheAnalysisFoundThem) {
    testing::FaultScenario scenario;
    scenario.seconds = 0.05;
    testing::WriterRecord record = testing::faultRecord(scenario, comtrade::DataFormat::Binary32);
    testing::WriterOptions options;
    options.frequency = 60.0;
    options.rates = {{scenario.rate, record.values.size()}};
    TempDir dir;
    const comtrade::RecordSource source =
        comtrade::openRecord(testing::writeRecord(dir.path(), "r", record, options));
    EstimateSettings settings;
    settings.frequencyHz = 50.0;
    settings.reference = "IB";
    const RecordSummary summary = summarize(EstimateRun(source, settings));
    ASSERT_TRUE(summary.nominalFrequencyHz);
    EXPECT_EQ(*summary.nominalFrequencyHz, 60.0);
    EXPECT_EQ(summary.frequencyHz, 50.0) << "the frequency the windows use";
    ASSERT_EQ(summary.groups.size(), 2U);
    EXPECT_EQ(summary.groups[1].name, "I");
    EXPECT_EQ(summary.groups[1].quantity, Quantity::Current);
    EXPECT_EQ(summary.groups[1].channels, (std::array<std::string, 3>{"IA", "IB", "IC"}));
    EXPECT_EQ(summary.referenceChannel, "IB");
}

}  // namespace
}  // namespace trivane::recording
