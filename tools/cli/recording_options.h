// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/event_summary.h"
#include "comtrade/config.h"
#include "formats/result_rows.h"
#include "recording/estimate_run.h"

// What the command line asks of a record, apart from the runs that answer it,
// so that the rows and the summary can each be run from it.

namespace trivane::cli {

/// What --recording writes: the windows' rows, the summary (--summary), the
/// status changes (--events) or the record again (--write-comtrade).
enum class RecordingMode { Rows, Summary, Events, Write };

struct RecordingRunOptions {
    RecordingMode mode = RecordingMode::Rows;
    std::string path;
    recording::EstimateSettings settings;
    RowFormat format = RowFormat::Text;
    int decimals = 2;
    /// The one window ending at (or last before) this time, as a single set.
    std::optional<double> at;
    /// With `at`, its phasor diagram; without, the timeline picture.
    std::string svgPath;
    /// The line, reference voltage and floors of --summary.
    analysis::EventSummarySettings summary;
    /// The status channels --events keeps; empty: all.
    std::vector<std::string> statusChannels;
    /// --remote: the record of the line's other end, summarised beside this
    /// one; and where its first sample lies on this record's time, if given.
    std::string remotePath;
    std::optional<double> remoteOffsetSeconds;
    /// --write-comtrade: where the record is written, in which revision and
    /// data format (empty: the record's own, or BINARY where the revision has
    /// not that), and which channels (empty: all).
    std::string writePath;
    int writeRevision = 2013;
    std::optional<comtrade::DataFormat> writeFormat;
    std::vector<std::string> writeChannels;
};

}  // namespace trivane::cli
