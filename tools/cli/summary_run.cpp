// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/summary_run.h"

#include <algorithm>

#include "analysis/event_summary.h"
#include "analysis/status_events.h"
#include "formats/event_summary_rows.h"
#include "formats/zone_entry_rows.h"
#include "tools/cli/impedance_run.h"
#include "tools/cli/streams.h"

namespace trivane::cli {

ExitCode writeSummary(const comtrade::RecordSource& source, const RecordingRunOptions& options,
                      std::FILE* output, std::FILE* errors) {
    const recording::EstimateRun analysis(source, options.settings);
    const analysis::EventSummary summary = analysis::summariseEvents(analysis, options.summary);
    std::optional<recording::ZoneReport> zones;
    if (options.zones || !options.rxSvgPath.empty()) {
        FollowedLoops followed = followLoops(source, options, summary);
        if (!options.rxSvgPath.empty()) {
            writeRxDiagram(followed, summary, analysis, options);
        }
        if (options.zones) {
            zones = recording::ZoneReport{
                std::move(followed.entries), {}, followed.stepSeconds, std::move(followed.notes)};
            for (const analysis::LoopSource& s : followed.sources) {
                zones->groups.push_back(analysis.groups()[s.currentGroup].name);
            }
        }
    }
    BufferedOutput out(output);
    if (options.format == RowFormat::Json) {
        out.text() += recording::summaryJson(summary, analysis, options.summary, options.decimals,
                                             zones ? recording::zoneReportJsonMember(*zones) : "");
    } else {
        out.text() += recording::summaryText(summary, analysis, options.summary, options.decimals);
        if (zones) {
            out.text() +=
                recording::zoneReportText(*zones, analysis.frequencyHz(), options.decimals);
        }
    }
    out.finish();
    // The summary is of the samples before a break, which it says; so does
    // the exit code, as for the windows' rows.
    if (summary.breaksOff) {
        std::fprintf(errors, "trivane-cli: %s\n", summary.breaksOff->c_str());
        return ExitCode::Partial;
    }
    return ExitCode::Ok;
}

ExitCode writeEvents(const comtrade::RecordSource& source, const RecordingRunOptions& options,
                     std::FILE* output, std::FILE* errors) {
    const std::vector<std::size_t> wanted =
        options.statusChannels.empty()
            ? std::vector<std::size_t>{}
            : analysis::statusChannelsNamed(source.config, source.configFile,
                                            options.statusChannels);
    const recording::StatusRows rows(options.format, source.config);
    BufferedOutput out(output);
    rows.appendHeader(out.text());
    std::string breaksOff;
    for (const analysis::StatusChange& change :
         analysis::readStatusHistory(source, &breaksOff).changes) {
        if (wanted.empty() ||
            std::find(wanted.begin(), wanted.end(), change.channel) != wanted.end()) {
            rows.appendRow(out.text(), change);
            out.writeIfFull();
        }
    }
    out.finish();
    if (!breaksOff.empty()) {
        std::fprintf(errors, "trivane-cli: %s\n", breaksOff.c_str());
        return ExitCode::Partial;
    }
    return ExitCode::Ok;
}

}  // namespace trivane::cli
