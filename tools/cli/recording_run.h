// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "recording/analysis.h"
#include "recording/config.h"
#include "recording/groups.h"
#include "tools/cli/run.h"

// The command line's --recording: a COMTRADE record's phasors and sequence
// components window by window, one window as a single set (--at), and the
// pictures of either.

namespace trivane::cli {

struct RecordingRunOptions {
    std::string path;
    recording::AnalysisSettings settings;
    RowFormat format = RowFormat::Text;
    int decimals = 2;
    /// The one window ending at (or last before) this time, as a single set.
    std::optional<double> at;
    /// With `at`, its phasor diagram; without, the timeline picture.
    std::string svgPath;
};

/// Reads the record and writes its rows (or the one window) to `output`. A
/// record that cannot be read is named with its file and line or sample on
/// `errors` and gives ExitCode::Record.
ExitCode runRecording(const RecordingRunOptions& options, std::FILE* output, std::FILE* errors);

}  // namespace trivane::cli
