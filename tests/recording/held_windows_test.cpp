// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "comtrade/record_error.h"
#include "formats/window_table.h"
#include "record_writer.h"
#include "recording/held_windows.h"
#include "temp_dir.h"

// A record held in memory must give, at any sample, exactly the window the
// streaming analysis gives there: the window's cursor and the command line's
// table may never disagree.

namespace trivane::recording {
namespace {

using testing::FaultScenario;
using testing::TempDir;

struct HeldCase {
    const char* name;
    PhasorFilter filter;
    double frequency;
    double rate;
    bool gap;
    /// The breaker opens at 0.2 s: the currents fall to noise far below the
    /// fault's peak, a group without signal by what came long before.
    bool opens = false;
    /// What the record declares where it is not the frequency it runs at:
    /// its windows are then estimated at their own.
    double declared = 0.0;
};

class HeldWindowsMatchStreaming : public ::testing::TestWithParam<HeldCase> {};

TEST_P(HeldWindowsMatchStreaming, AtEverySampleTheStreamingPassReports) {
    const HeldCase& c = GetParam();
    FaultScenario scenario;
    scenario.frequency = c.frequency;
    scenario.rate = c.rate;
    scenario.seconds = 0.3;
    // Floats have no step, so only the peaks reached tell noise from signal.
    const comtrade::DataFormat format =
        c.opens ? comtrade::DataFormat::Float32 : comtrade::DataFormat::Binary32;
    auto record = testing::faultRecord(scenario, format);
    if (c.gap) {
        record.values[150][4] = std::nan("");
    }
    if (c.opens) {
        for (std::size_t i = static_cast<std::size_t>(0.2 * c.rate); i < record.values.size();
             ++i) {
            for (std::size_t phase = 0; phase < 3; ++phase) {
                record.values[i][3 + phase] =
                    0.01 * std::sin(1.3 * static_cast<double>(i) + static_cast<double>(phase));
            }
        }
    }
    testing::WriterOptions options;
    options.format = format;
    options.frequency = c.declared > 0.0 ? c.declared : c.frequency;
    options.rates = {{c.rate, record.values.size()}};
    TempDir dir;
    const comtrade::RecordSource source =
        comtrade::openRecord(testing::writeRecord(dir.path(), "r", record, options));
    EstimateSettings settings;
    settings.filter = c.filter;
    settings.step = {WindowStep::Kind::Samples, 7};
    const EstimateRun analysis(source, settings);
    std::vector<GroupWindow> streamed;
    analysis.run([&](const GroupWindow& w) { streamed.push_back(w); });

    const comtrade::HeldSamples held = comtrade::holdSamples(source, settings.basis);
    ASSERT_EQ(held.size(), record.values.size());
    const HeldWindows windows(held, analysis);
    std::size_t next = 0;
    std::size_t gaps = 0;
    std::size_t noSignal = 0;
    std::size_t ownFrequency = 0;
    for (std::size_t i = 0; i < held.size() && next < streamed.size(); ++i) {
        if (held.seconds[i] != streamed[next].seconds) {
            continue;
        }
        const std::vector<GroupWindow> atCursor = windows.at(i);
        ASSERT_EQ(atCursor.size(), 2U);
        for (const GroupWindow& got : atCursor) {
            const GroupWindow& want = streamed[next++];
            ASSERT_EQ(got.group, want.group);
            ASSERT_EQ(got.values.has_value(), want.values.has_value()) << "t=" << want.seconds;
            EXPECT_EQ(got.reference, want.reference) << "t=" << want.seconds;
            ASSERT_EQ(got.frequency.hz.has_value(), want.frequency.hz.has_value())
                << "t=" << want.seconds;
            EXPECT_EQ(got.frequency.gap, want.frequency.gap) << "t=" << want.seconds;
            if (want.frequency.hz) {
                EXPECT_NEAR(*got.frequency.hz, *want.frequency.hz, 1e-9) << "t=" << want.seconds;
            }
            EXPECT_NEAR(got.estimatedHz, want.estimatedHz, 1e-9) << "t=" << want.seconds;
            ownFrequency += want.estimatedHz != analysis.frequencyHz() ? 1 : 0;
            if (!want.values) {
                ++gaps;
                continue;
            }
            EXPECT_EQ(got.values->noSignal, want.values->noSignal) << "t=" << want.seconds;
            noSignal += want.values->noSignal ? 1 : 0;
            for (int p = 0; p < 3; ++p) {
                EXPECT_NEAR(got.values->phases[p].magnitude, want.values->phases[p].magnitude,
                            1e-9 * want.values->phases[p].magnitude + 1e-12)
                    << "t=" << want.seconds;
                EXPECT_NEAR(got.values->phases[p].angleDegrees, want.values->phases[p].angleDegrees,
                            1e-7);
            }
        }
    }
    EXPECT_EQ(next, streamed.size()) << "every streamed window was met";
    EXPECT_EQ(gaps > 0, c.gap);
    EXPECT_EQ(noSignal > 0, c.opens);
    EXPECT_EQ(ownFrequency > 0, c.declared > 0.0);

    // Before the first whole window there is nothing to show.
    for (const GroupWindow& w : windows.at(2)) {
        EXPECT_FALSE(w.values);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Records, HeldWindowsMatchStreaming,
    ::testing::Values(
        HeldCase{"full_cycle", PhasorFilter::FullCycle, 50, 1000, false},
        HeldCase{"cosine", PhasorFilter::Cosine, 50, 1000, false},
        HeldCase{"half_cycle_with_a_gap", PhasorFilter::HalfCycle, 50, 1000, true},
        HeldCase{"interpolated_7678_48_hz", PhasorFilter::FullCycle, 60, 7678.48, false},
        HeldCase{"line_opened_long_after_the_fault", PhasorFilter::FullCycle, 50, 1000, false,
                 true},
        HeldCase{"51_hz_in_a_50_hz_record", PhasorFilter::FullCycle, 51, 1000, false, false, 50},
        HeldCase{"cosine_at_59_5_hz_in_a_60_hz_record", PhasorFilter::Cosine, 59.5, 1920, false,
                 false, 60},
        HeldCase{"half_cycle_at_49_hz_with_a_gap", PhasorFilter::HalfCycle, 49, 1000, true, false,
                 50}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(HeldWindows, EveryStrideFollowsTheSamples) {
    FaultScenario scenario;
    scenario.seconds = 0.2;
    auto record = testing::faultRecord(scenario, comtrade::DataFormat::Binary32);
    testing::WriterOptions options;
    options.rates = {{scenario.rate, record.values.size()}};
    TempDir dir;
    const comtrade::RecordSource source =
        comtrade::openRecord(testing::writeRecord(dir.path(), "r", record, options));
    const EstimateRun analysis(source, EstimateSettings{});
    const comtrade::HeldSamples held =
        comtrade::holdSamples(source, comtrade::ValueBasis::AsRecorded);
    const HeldWindows windows(held, analysis);
    std::vector<std::size_t> indices;
    windows.every(5, [&](std::size_t i, const GroupWindow& w) {
        if (w.group == 0) {
            indices.push_back(i);
        }
    });
    ASSERT_FALSE(indices.empty());
    EXPECT_EQ(indices.front(), 19U) << "the first whole cycle at 20 samples per cycle";
    for (std::size_t k = 1; k < indices.size(); ++k) {
        EXPECT_EQ(indices[k] - indices[k - 1], 5U);
    }
}

TEST(HeldSamples, ARecordBeyondTheLimitIsRefusedBeforeItIsRead) {
    FaultScenario scenario;
    auto record = testing::faultRecord(scenario, comtrade::DataFormat::Binary);
    testing::WriterOptions options;
    options.format = comtrade::DataFormat::Binary;
    options.rates = {{scenario.rate, record.values.size()}};
    TempDir dir;
    const comtrade::RecordSource source =
        comtrade::openRecord(testing::writeRecord(dir.path(), "big", record, options));
    try {
        comtrade::holdSamples(source, comtrade::ValueBasis::AsRecorded, 1000);
        FAIL() << "a record of " << record.values.size() << " samples was held";
    } catch (const comtrade::RecordError& error) {
        EXPECT_NE(std::string(error.what()).find("big.cfg"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("more than a window can hold"), std::string::npos);
    }
}

// Rows of the current group "I" of a record, angles from IA.
class WindowTable : public ::testing::Test {
protected:
    void SetUp() override {
        testing::FaultScenario scenario;
        scenario.seconds = 0.1;
        auto record = testing::faultRecord(scenario, comtrade::DataFormat::Ascii);
        testing::WriterOptions options;
        options.rates = {{scenario.rate, record.values.size()}};
        path_ = testing::writeRecord(dir_.path(), "table", record, options);
        source_ = comtrade::openRecord(path_);
        EstimateSettings settings;
        settings.currents = {"IA", "IB", "IC"};
        analysis_.emplace(source_, settings);
    }

    static std::string endOf(const std::string& row, std::size_t bytes) {
        return row.substr(row.size() - std::min(bytes, row.size()));
    }

    std::string rowOf(const GroupWindow& window, RowFormat format, int decimals) const {
        const WindowRows rows(format, *analysis_, decimals);
        std::string out;
        rows.appendRow(out, window);
        return out;
    }

    TempDir dir_;
    std::string path_;
    comtrade::RecordSource source_;
    std::optional<EstimateRun> analysis_;
};

TEST_F(WindowTable, RowsCarryTheBatchColumnsAfterTimeGroupAndPhases) {
    std::string header;
    WindowRows(RowFormat::Csv, *analysis_, 2).appendHeader(header);
    EXPECT_EQ(header,
              "time_s,group,a_magnitude,a_angle_deg,b_magnitude,b_angle_deg,c_magnitude,"
              "c_angle_deg,i0_magnitude,i0_angle_deg,i1_magnitude,i1_angle_deg,i2_magnitude,"
              "i2_angle_deg,unbalance,unbalance_percent,iec_vuf_percent,i0_i1_percent,"
              "nema_lvur_percent,ieee_pvur_percent,3i0_magnitude,3i0_angle_deg,3i2_magnitude,"
              "3i2_angle_deg,rotation,frequency_hz\n");
    GroupWindow window;
    window.seconds = 0.125;
    window.values =
        componentsOf({{{10.0, 0.0}, {10.0, -120.0}, {10.0, 120.0}}}, PhaseRotation::ABC);
    window.frequency.hz = 50.0004;
    EXPECT_EQ(rowOf(window, RowFormat::Csv, 2),
              "0.125000,I,10.00,0.00,10.00,-120.00,10.00,120.00,0.00,0.00,10.00,"
              "0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,abc,50.000\n")
        << "the frequency to a millihertz, whatever the places asked for";
    EXPECT_EQ(endOf(rowOf(window, RowFormat::Text, 2), 14), "       50.000\n");

    window.values.reset();
    EXPECT_EQ(rowOf(window, RowFormat::Csv, 2), "0.125000,I,,,,,,,,,,,,,,,,,,,,,,,abc,50.000\n")
        << "a gap holds no numbers but its frequency";
    window.frequency.hz.reset();
    EXPECT_EQ(rowOf(window, RowFormat::Csv, 2), "0.125000,I,,,,,,,,,,,,,,,,,,,,,,,abc,\n");
    EXPECT_EQ(endOf(rowOf(window, RowFormat::Text, 2), 14), "            -\n");
    EXPECT_EQ(rowOf(window, RowFormat::Json, 2),
              "{\"time_s\":0.125000,\"group\":\"I\",\"a_magnitude\":null,"
              "\"a_angle_deg\":null,\"b_magnitude\":null,\"b_angle_deg\":null,"
              "\"c_magnitude\":null,\"c_angle_deg\":null,\"i0_magnitude\":null,"
              "\"i0_angle_deg\":null,\"i1_magnitude\":null,\"i1_angle_deg\":null,"
              "\"i2_magnitude\":null,\"i2_angle_deg\":null,\"unbalance\":null,"
              "\"unbalance_percent\":null,\"iec_vuf_percent\":null,\"i0_i1_percent\":null,"
              "\"nema_lvur_percent\":null,\"ieee_pvur_percent\":null,\"3i0_magnitude\":null,"
              "\"3i0_angle_deg\":null,\"3i2_magnitude\":null,\"3i2_angle_deg\":null,"
              "\"rotation\":\"abc\",\"frequency_hz\":null}\n");

    window.values = componentsOf({{{0.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}}}, PhaseRotation::ABC);
    window.frequency.hz = 49.9996;
    EXPECT_EQ(rowOf(window, RowFormat::Csv, 1),
              "0.125000,I,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,"
              "Invalid,Invalid,Invalid,Invalid,Invalid,Invalid,0.0,0.0,0.0,0.0,abc,50.000\n");
    EXPECT_EQ(endOf(rowOf(window, RowFormat::Json, 1), 40),
              "\"rotation\":\"abc\",\"frequency_hz\":50.000}\n");
}

}  // namespace
}  // namespace trivane::recording
