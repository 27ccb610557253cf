// SPDX-License-Identifier: GPL-3.0-or-later
// Status channels that change at known samples, read back in record order,
// and the trigger's place in time.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/status_events.h"
#include "comtrade/record.h"
#include "comtrade/record_error.h"
#include "record_writer.h"
#include "temp_dir.h"

namespace trivane::analysis {
namespace {

using recording::testing::WaveGroup;
using recording::testing::WaveScenario;

class StatusChanges : public ::testing::TestWithParam<comtrade::DataFormat> {};

TEST_P(StatusChanges, AreEveryChangeInRecordOrderAcrossStatusWords) {
    // Twenty channels: the last four in the second 16-bit word of a binary sample.
    WaveScenario s;
    s.seconds = 0.1;
    s.rate = 2000.0;
    s.groups = {WaveGroup{"", false, {{{{1.0, 0.0}, {1.0, -120.0}, {1.0, 120.0}}}}}};
    for (int k = 0; k < 20; ++k) {
        s.status.push_back("OUT" + std::to_string(k + 1));
    }
    s.toggles.resize(20);
    s.toggles[0] = {10, 150};
    s.toggles[3] = {10};
    s.toggles[15] = {57};
    s.toggles[16] = {0};  // set from the first sample: no change
    s.toggles[19] = {1, 2, 199};
    recording::testing::WriterRecord record = recording::testing::waveRecord(s, GetParam());
    recording::testing::TempDir dir;
    recording::testing::WriterOptions options;
    options.format = GetParam();
    options.rates = {{s.rate, record.values.size()}};
    const comtrade::RecordSource source = comtrade::openRecord(
        recording::testing::writeRecord(dir.path(), "status", record, options));

    struct Expected {
        std::uint64_t sample;  // 0-based
        std::size_t channel;
        bool value;
    };
    const std::vector<Expected> expected = {{1, 19, true},  {2, 19, false}, {10, 0, true},
                                            {10, 3, true},  {57, 15, true}, {150, 0, false},
                                            {199, 19, true}};
    const std::vector<StatusChange> changes = readStatusChanges(source);
    ASSERT_EQ(changes.size(), expected.size());
    for (std::size_t i = 0; i < changes.size(); ++i) {
        EXPECT_EQ(changes[i].sample, expected[i].sample + 1) << i;
        EXPECT_EQ(changes[i].channel, expected[i].channel) << i;
        EXPECT_EQ(changes[i].value, expected[i].value) << i;
        EXPECT_NEAR(changes[i].seconds, static_cast<double>(expected[i].sample) / s.rate, 1e-12);
    }
    // Handed over in small blocks, changes on a block's first sample among
    // them, the same changes in the same order.
    StatusTracker tracker(source.config.status.size());
    comtrade::RecordReader reader(source, comtrade::ValueBasis::AsRecorded);
    comtrade::SampleBlock block;
    std::vector<StatusChange> taken;
    while (reader.read(block, 5)) {
        tracker.add(block);
        for (const StatusChange& change : tracker.takeChanges()) {
            taken.push_back(change);
        }
    }
    ASSERT_EQ(taken.size(), changes.size());
    for (std::size_t i = 0; i < taken.size(); ++i) {
        EXPECT_EQ(taken[i].sample, changes[i].sample) << i;
        EXPECT_EQ(taken[i].channel, changes[i].channel) << i;
    }
    EXPECT_TRUE(tracker.changes().empty());
    ASSERT_TRUE(source.triggerSeconds.has_value());
    EXPECT_NEAR(*source.triggerSeconds, 0.1, 1e-12);  // as the writer dates it

    EXPECT_EQ(statusChannelsNamed(source.config, "f", {"OUT20", " out4 "}),
              (std::vector<std::size_t>{19, 3}));
    EXPECT_THROW(statusChannelsNamed(source.config, "f", {"TRIP"}), comtrade::RecordError);
}

INSTANTIATE_TEST_SUITE_P(Formats, StatusChanges,
                         ::testing::Values(comtrade::DataFormat::Ascii,
                                           comtrade::DataFormat::Binary,
                                           comtrade::DataFormat::Float32));

}  // namespace
}  // namespace trivane::analysis
