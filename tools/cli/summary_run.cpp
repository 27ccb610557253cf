// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/summary_run.h"

#include <algorithm>

#include "analysis/event_summary.h"
#include "analysis/status_events.h"
#include "formats/event_summary_rows.h"
#include "tools/cli/streams.h"

namespace trivane::cli {

ExitCode writeSummary(const comtrade::RecordSource& source, const RecordingRunOptions& options,
                      std::FILE* output, std::FILE* errors) {
    const recording::EstimateRun analysis(source, options.settings);
    const analysis::EventSummary summary = analysis::summariseEvents(analysis, options.summary);
    BufferedOutput out(output);
    out.text() +=
        options.format == RowFormat::Json
            ? recording::summaryJson(summary, analysis, options.summary, options.decimals)
            : recording::summaryText(summary, analysis, options.summary, options.decimals);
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
