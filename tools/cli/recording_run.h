// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <string>

#include "tools/cli/recording_options.h"
#include "tools/cli/run.h"

// The command line's --recording: a COMTRADE record's phasors and sequence
// components window by window, one window as a single set (--at), and the
// pictures of either.

namespace trivane::cli {

/// Reads the record and writes its rows (or the one window) to `output`. A
/// record that cannot be read is named with its file and line or sample on
/// `errors` and gives ExitCode::Record.
ExitCode runRecording(const RecordingRunOptions& options, std::FILE* output, std::FILE* errors);

}  // namespace trivane::cli
