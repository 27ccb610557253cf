// SPDX-License-Identifier: GPL-3.0-or-later
// The recording window's view model as its panels see it: each change says
// what changed and no more, so that a panel redraws only what follows from
// it; and what happened always follows the estimates it was found in.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/session_events.h"
#include "app/recording/record_choices.h"
#include "app/recording/record_view.h"
#include "formats/event_summary_rows.h"
#include "record_writer.h"
#include "temp_dir.h"
#include "tests/support/recording_desktop.h"

namespace {

using trivane::app::RecordView;
namespace rt = trivane::recording::testing;

std::string writeFault(const std::string& dir, int revision) {
    rt::FaultScenario scenario;
    scenario.seconds = 0.3;
    rt::WriterRecord record = rt::faultRecord(scenario, trivane::comtrade::DataFormat::Binary32);
    rt::WriterOptions options;
    options.revision = revision;
    options.rates = {{scenario.rate, record.values.size()}};
    return rt::writeRecord(dir, "fault", record, options);
}

// What happened, as a summary made afresh from the session as it is now.
QString freshSummary(const RecordView& view) {
    trivane::analysis::SessionEvents fresh(view.session());
    fresh.setLine(view.events().settings().line);
    return QString::fromStdString(trivane::recording::summaryText(
        fresh.events(), view.session().analysis(), fresh.settings(), 2, view.countsFromTrigger()));
}

struct ChangeCase {
    const char* name;
    int revision;  ///< 1991 records carry no transformer ratios
    std::function<void(RecordView&)> change;
    std::vector<const char*> said;  ///< the signals emitted, each once at least
};

void PrintTo(const ChangeCase& c, std::ostream* out) {
    *out << c.name;
}

class WhatAChangeSays : public ::testing::TestWithParam<ChangeCase> {
protected:
    trivane::recording::testing::TempDir dir;
    trivane::test::RecordingDesktop desktop;
};

TEST_P(WhatAChangeSays, EmitsWhatChangedAndNothingElse) {
    const ChangeCase& c = GetParam();
    RecordView view(
        std::make_unique<trivane::recording::RecordingSession>(writeFault(dir.path(), c.revision)),
        desktop, nullptr);
    std::map<std::string, std::unique_ptr<QSignalSpy>> spies;
    const auto spy = [&](const char* name, auto signal) {
        spies[name] = std::make_unique<QSignalSpy>(&view, signal);
    };
    spy("cursorMoved", &RecordView::cursorMoved);
    spy("referenceMoved", &RecordView::referenceMoved);
    spy("originChanged", &RecordView::originChanged);
    spy("groupChosen", &RecordView::groupChosen);
    spy("groupsChanged", &RecordView::groupsChanged);
    spy("estimatesChanged", &RecordView::estimatesChanged);
    spy("eventsChanged", &RecordView::eventsChanged);
    spy("channelShown", &RecordView::channelShown);
    spy("statusFilterChanged", &RecordView::statusFilterChanged);
    spy("refused", &RecordView::refused);
    spy("ratiosNeeded", &RecordView::ratiosNeeded);
    spy("paneShown", &RecordView::paneShown);
    spy("statusChosen", &RecordView::statusChosen);

    c.change(view);
    for (const auto& [name, emitted] : spies) {
        const bool expected = std::find_if(c.said.begin(), c.said.end(), [&](const char* said) {
                                  return name == said;
                              }) != c.said.end();
        EXPECT_EQ(!emitted->isEmpty(), expected) << name;
    }
    // Whatever changed, what happened is of the estimates as they are.
    EXPECT_EQ(view.eventText(), freshSummary(view));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, WhatAChangeSays,
    ::testing::Values(
        ChangeCase{"cursor", 2013, [](RecordView& v) { v.moveCursorTo(150); }, {"cursorMoved"}},
        ChangeCase{"reference_cursor",
                   2013,
                   [](RecordView& v) { v.toggleReferenceCursor(); },
                   {"referenceMoved"}},
        ChangeCase{"times_from_trigger",
                   2013,
                   [](RecordView& v) { v.countFromTrigger(true); },
                   {"originChanged"}},
        ChangeCase{"group", 2013, [](RecordView& v) { v.chooseGroup(0); }, {"groupChosen"}},
        ChangeCase{"filter",
                   2013,
                   [](RecordView& v) { v.chooseFilter(trivane::recording::PhasorFilter::Cosine); },
                   {"estimatesChanged", "eventsChanged", "groupChosen", "cursorMoved"}},
        ChangeCase{
            "rotation",
            2013,
            [](RecordView& v) { v.chooseRotation(trivane::PhaseRotation::ACB); },
            {"groupsChanged", "estimatesChanged", "eventsChanged", "groupChosen", "cursorMoved"}},
        // A 1991 record has no secondary values: the ratios are asked for,
        // and nothing changes until they are given.
        ChangeCase{"values_without_ratios",
                   1991,
                   [](RecordView& v) { v.chooseBasis(trivane::comtrade::ValueBasis::Secondary); },
                   {"ratiosNeeded"}},
        ChangeCase{"values",
                   2013,
                   [](RecordView& v) { v.chooseBasis(trivane::comtrade::ValueBasis::Secondary); },
                   {"estimatesChanged", "eventsChanged", "groupChosen", "cursorMoved"}},
        // A group formed of channels that are not there is refused, and the
        // view keeps the groups it had.
        ChangeCase{"group_refused",
                   2013,
                   [](RecordView& v) {
                       v.formGroup({trivane::recording::Quantity::Current, {"IA", "IB", "IX"}, {}});
                   },
                   {"refused"}},
        ChangeCase{"pane_hidden",
                   2013,
                   [](RecordView& v) {
                       v.showPane(RecordView::groupPane(v.session().groups()[0]), false);
                   },
                   {"paneShown"}},
        ChangeCase{"status_channel_chosen",
                   2013,
                   [](RecordView& v) { v.chooseStatus(0); },
                   {"statusChosen"}},
        ChangeCase{"line",
                   2013,
                   [](RecordView& v) {
                       v.setLine(trivane::analysis::LineModel{{3.0, 30.0}, {9.0, 90.0}, 80.0, "km"},
                                 std::nullopt);
                   },
                   {"eventsChanged"}},
        ChangeCase{"single_channel",
                   2013,
                   [](RecordView& v) { v.showChannel(0, true); },
                   {"channelShown"}},
        ChangeCase{"status_filter",
                   2013,
                   [](RecordView& v) { v.filterStatus(QStringLiteral("TRIP"), true); },
                   {"statusFilterChanged"}}),
    [](const auto& row) { return std::string(row.param.name); });

// A rotation remembered for the station is the one the record opens in, and
// what happened is found in its estimates, not in those it replaced.
TEST(RecordViewOpening, WhatHappenedIsOfTheRememberedSettings) {
    trivane::recording::testing::TempDir dir;
    trivane::test::RecordingDesktop desktop;
    const std::string path = writeFault(dir.path(), 2013);
    {
        RecordView first(std::make_unique<trivane::recording::RecordingSession>(path), desktop,
                         nullptr);
        first.chooseRotation(trivane::PhaseRotation::ACB);
    }
    RecordView again(std::make_unique<trivane::recording::RecordingSession>(path), desktop,
                     nullptr);
    EXPECT_EQ(again.session().rotation(), trivane::PhaseRotation::ACB);
    EXPECT_EQ(again.eventText(), freshSummary(again));
}

}  // namespace
