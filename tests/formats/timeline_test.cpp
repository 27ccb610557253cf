// SPDX-License-Identifier: GPL-3.0-or-later
// The timeline's traces: every sample and every window while they fit the
// room asked for; past it, stretches that keep each trace's least and
// greatest value, so that a long record's picture stays small and its peaks
// survive.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "comtrade/record.h"
#include "formats/timeline_svg.h"
#include "record_writer.h"
#include "recording/estimate_run.h"
#include "temp_dir.h"

namespace trivane::recording {
namespace {

struct Extremes {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
};

Extremes extremesOf(const std::vector<double>& values) {
    Extremes found;
    for (const double v : values) {
        if (std::isfinite(v)) {
            found.low = std::min(found.low, v);
            found.high = std::max(found.high, v);
        }
    }
    return found;
}

// What the analysis gives: a group's samples and its windows' magnitudes.
struct Drawn {
    std::array<std::vector<double>, 3> samples;
    std::vector<double> windowSeconds;
    std::array<std::vector<double>, 3> magnitudes;
};

Drawn drawnBy(const EstimateRun& analysis, const testing::WriterRecord& record, std::size_t group) {
    Drawn drawn;
    const ChannelGroup& chosen = analysis.groups().at(group);
    for (const std::vector<double>& sample : record.values) {
        for (std::size_t p = 0; p < 3; ++p) {
            drawn.samples[p].push_back(sample[chosen.channels[p]]);
        }
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    analysis.run([&](const GroupWindow& window) {
        if (window.group != group) {
            return;
        }
        drawn.windowSeconds.push_back(window.seconds);
        const SequenceComponents* c = window.values ? &window.values->figures.components : nullptr;
        drawn.magnitudes[0].push_back(c ? c->zero.magnitude : nan);
        drawn.magnitudes[1].push_back(c ? c->positive.magnitude : nan);
        drawn.magnitudes[2].push_back(c ? c->negative.magnitude : nan);
    });
    return drawn;
}

struct RoomCase {
    const char* name;
    std::size_t maxPoints;
    bool everyPoint;  ///< the record's samples and windows fit the room
};

std::ostream& operator<<(std::ostream& out, const RoomCase& c) {
    return out << c.name;
}

class TimelineRoom : public ::testing::TestWithParam<RoomCase> {};

// A second of a fault at 1 kHz, a window every sample: 1000 samples and
// nearly as many windows per group, the fault's current far above the load's.
TEST_P(TimelineRoom, KeepsEveryPointOrEachTracesExtremesWithinIt) {
    const RoomCase& room = GetParam();
    const testing::TempDir dir;
    testing::FaultScenario scenario;
    scenario.seconds = 1.0;
    testing::WriterRecord record = testing::faultRecord(scenario, comtrade::DataFormat::Binary32);
    testing::WriterOptions options;
    options.rates = {{scenario.rate, record.values.size()}};
    const comtrade::RecordSource source =
        comtrade::openRecord(testing::writeRecord(dir.path(), "long", record, options));
    EstimateSettings settings;
    settings.step = {WindowStep::Kind::Samples, 1};
    const EstimateRun analysis(source, settings);

    for (std::size_t group = 0; group < analysis.groups().size(); ++group) {
        SCOPED_TRACE("group " + analysis.groups()[group].name);
        const Drawn drawn = drawnBy(analysis, record, group);
        const Timeline timeline = timelineOf(analysis, group, room.maxPoints);
        ASSERT_GT(drawn.windowSeconds.size(), 900U);
        std::vector<const TimelineTrace*> traces;
        std::vector<const std::vector<double>*> given;
        for (std::size_t k = 0; k < 3; ++k) {
            traces.push_back(&timeline.waveforms[k]);
            given.push_back(&drawn.samples[k]);
            traces.push_back(&timeline.components[k]);
            given.push_back(&drawn.magnitudes[k]);
        }
        for (std::size_t t = 0; t < traces.size(); ++t) {
            const TimelineTrace& trace = *traces[t];
            SCOPED_TRACE(trace.name);
            ASSERT_EQ(trace.seconds.size(), trace.values.size());
            EXPECT_TRUE(std::is_sorted(trace.seconds.begin(), trace.seconds.end()));
            if (room.everyPoint) {
                EXPECT_EQ(trace.values.size(), given[t]->size());
            } else {
                // Two points a stretch, and a stretch more where the last
                // sample or window starts one of its own.
                EXPECT_LE(trace.values.size(), room.maxPoints + 2);
            }
            const Extremes drawnExtremes = extremesOf(trace.values);
            const Extremes givenExtremes = extremesOf(*given[t]);
            EXPECT_NEAR(drawnExtremes.low, givenExtremes.low, 1e-9 * givenExtremes.high);
            EXPECT_NEAR(drawnExtremes.high, givenExtremes.high, 1e-9 * givenExtremes.high);
        }
        const std::vector<double>& windows = timeline.components[1].seconds;
        EXPECT_EQ(windows.front(), drawn.windowSeconds.front());
        if (room.everyPoint) {
            EXPECT_EQ(windows, drawn.windowSeconds);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Records, TimelineRoom,
                         ::testing::Values(RoomCase{"RoomForEverySample", 4000, true},
                                           RoomCase{"StretchedIntoRoomFor64", 64, false}),
                         [](const ::testing::TestParamInfo<RoomCase>& row) {
                             return std::string(row.param.name);
                         });

}  // namespace
}  // namespace trivane::recording
