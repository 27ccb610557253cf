// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>

#include "comtrade/record.h"
#include "tools/cli/recording_options.h"
#include "tools/cli/run.h"

// The command line's --power: a record's power window by window, for every
// current group with the voltage group measured with it.

namespace trivane::cli {

/// Throws RecordError and StreamError; a record that breaks off after some
/// windows gives those and ExitCode::Partial.
ExitCode writePower(const comtrade::RecordSource& source, const RecordingRunOptions& options,
                    std::FILE* output, std::FILE* errors);

}  // namespace trivane::cli
