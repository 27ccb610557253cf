// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/two_ended_run.h"

#include "analysis/record_alignment.h"
#include "analysis/two_ended_location.h"
#include "formats/two_ended_rows.h"
#include "tools/cli/streams.h"

namespace trivane::cli {

ExitCode writeTwoEndedSummary(const comtrade::RecordSource& local,
                              const RecordingRunOptions& options, std::FILE* output,
                              std::FILE* errors) {
    const comtrade::RecordSource remote = comtrade::openRecord(options.remotePath);
    for (const std::string& warning : remote.config.warnings) {
        std::fprintf(errors, "trivane-cli: warning: %s\n", warning.c_str());
    }
    const recording::EstimateRun localRun(local, options.settings);
    // The channels named are this record's; the other end's groups are found
    // by name, and both ends are estimated at one frequency, so that their
    // phasors turn alike.
    recording::EstimateSettings remoteSettings = options.settings;
    remoteSettings.currents.reset();
    remoteSettings.voltages.reset();
    remoteSettings.reference.reset();
    remoteSettings.frequencyHz = localRun.frequencyHz();
    const recording::EstimateRun remoteRun(remote, remoteSettings);
    const analysis::EventSummary localSummary =
        analysis::summariseEvents(localRun, options.summary);
    analysis::EventSummarySettings remoteSummarySettings = options.summary;
    remoteSummarySettings.floors.clear();
    const analysis::EventSummary remoteSummary =
        analysis::summariseEvents(remoteRun, remoteSummarySettings);
    const analysis::RecordAlignment alignment = analysis::alignRecords(
        localRun, localSummary, remoteRun, remoteSummary, options.remoteOffsetSeconds);
    const std::vector<analysis::TwoEndedFinding> findings =
        options.summary.line
            ? analysis::locateFromBothEnds(localRun, localSummary, remoteRun, remoteSummary,
                                           alignment, *options.summary.line)
            : std::vector<analysis::TwoEndedFinding>{};
    const recording::TwoEndedReport report{localSummary,  localRun,  options.summary,
                                           remoteSummary, remoteRun, remoteSummarySettings,
                                           alignment,     findings};
    BufferedOutput out(output);
    out.text() += options.format == RowFormat::Json
                      ? recording::twoEndedSummaryJson(report, options.decimals)
                      : recording::twoEndedSummaryText(report, options.decimals);
    out.finish();
    return ExitCode::Ok;
}

}  // namespace trivane::cli
