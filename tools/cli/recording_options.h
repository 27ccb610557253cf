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

/// What --recording writes: the windows' rows, the summary (--summary) or
/// the status changes (--events).
enum class RecordingMode { Rows, Summary, Events };

struct RecordingRunOptions {
    RecordingMode mode = RecordingMode::Rows;
    std::string path;
    /// The code page of the record's text where it is not UTF-8 (--encoding).
    comtrade::TextOptions text;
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
};

}  // namespace trivane::cli
