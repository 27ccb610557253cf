// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "recording/analysis.h"
#include "recording/config.h"
#include "recording/groups.h"
#include "recording/record_summary.h"
#include "tools/cli/report.h"
#include "tools/cli/run.h"

// The command line's --recording: a COMTRADE record's phasors and sequence
// components window by window, one window as a single set (--at), and the
// pictures of either.

namespace trivane::cli {

/// What --recording writes: the windows' rows, the summary (--summary) or
/// the status changes (--events).
enum class RecordingMode { Rows, Summary, Events };

struct RecordingRunOptions {
    RecordingMode mode = RecordingMode::Rows;
    std::string path;
    recording::AnalysisSettings settings;
    OutputFormat format = OutputFormat::Text;
    int decimals = 2;
    /// The one window ending at (or last before) this time, as a single set.
    std::optional<double> at;
    /// With `at`, its phasor diagram; without, the timeline picture.
    std::string svgPath;
    /// The line, reference voltage and floors of --summary.
    recording::SummarySettings summary;
    /// The status channels --events keeps; empty: all.
    std::vector<std::string> statusChannels;
};

/// What a text report says about the record before its rows: station,
/// device, revision, data format, frequency, rates, start, duration, groups
/// and the reference channel.
std::string describeRecord(const recording::RecordSource& source,
                           const recording::RecordingAnalysis& analysis);

/// Reads the record and writes its rows (or the one window) to `output`. A
/// record that cannot be read is named with its file and line or sample on
/// `errors` and gives ExitCode::Record.
ExitCode runRecording(const RecordingRunOptions& options, std::FILE* output, std::FILE* errors);

}  // namespace trivane::cli
