// SPDX-License-Identifier: GPL-3.0-or-later
// What happened in a session's record follows the session: a change of its
// estimates or of the line is summarised anew, and a record shown only as
// traces has nothing to summarise.

#include <gtest/gtest.h>

#include <complex>
#include <string>
#include <vector>

#include "analysis/session_events.h"
#include "record_writer.h"
#include "recording/recording_session.h"
#include "temp_dir.h"

namespace trivane::analysis {
namespace {

namespace rt = recording::testing;

std::string faultPath(const std::string& dir) {
    rt::FaultScenario scenario;
    rt::WriterRecord record = rt::faultRecord(scenario, comtrade::DataFormat::Ascii);
    rt::WriterOptions options;
    options.rates = {{scenario.rate, record.values.size()}};
    return rt::writeRecord(dir, "fault", record, options);
}

TEST(SessionEvents, FollowTheSessionsEstimatesAndTheLine) {
    rt::TempDir dir;
    recording::RecordingSession session(faultPath(dir.path()));
    SessionEvents events(session);
    ASSERT_EQ(events.events().faults.size(), 1U);
    EXPECT_FALSE(events.events().faults[0].location.has_value());

    LineModel line;
    line.z1 = std::polar(10.0, 1.4);
    line.z0 = std::polar(30.0, 1.3);
    line.length = 50.0;
    line.unit = "km";
    events.setLine(line);
    ASSERT_EQ(events.events().faults.size(), 1U);
    EXPECT_TRUE(events.events().faults[0].location.has_value());

    // Half-cycle windows see the same fault; the summary is made from them.
    session.setFilter(recording::PhasorFilter::HalfCycle);
    events.refresh();
    ASSERT_EQ(events.events().faults.size(), 1U);
    EXPECT_TRUE(events.events().faults[0].location.has_value());
    EXPECT_TRUE(events.settings().line.has_value());
}

TEST(SessionEvents, ARecordShownAsTracesHasNothingToSummarise) {
    rt::TempDir dir;
    std::vector<rt::SineChannel> one = rt::unbalancedCurrents();
    one.resize(1);
    rt::WriterRecord record =
        rt::sineRecord(one, 50.0, rt::evenTimes(1000.0, 200), comtrade::DataFormat::Ascii);
    rt::WriterOptions options;
    options.rates = {{1000.0, record.values.size()}};
    recording::RecordingSession session(rt::writeRecord(dir.path(), "one", record, options));
    ASSERT_FALSE(session.estimates());
    const SessionEvents events(session);
    EXPECT_TRUE(events.events().faults.empty());
    EXPECT_TRUE(events.events().sags.empty());
}

}  // namespace
}  // namespace trivane::analysis
