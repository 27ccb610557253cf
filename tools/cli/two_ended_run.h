// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>

#include "comtrade/record.h"
#include "tools/cli/recording_options.h"
#include "tools/cli/run.h"

// The command line's --summary with --remote: the records of both ends of a
// line, aligned on this record's time, and each fault located from both.

namespace trivane::cli {

/// Reads options.remotePath, says its warnings on `errors` and writes the
/// two-ended summary as text or one JSON object. Throws RecordError and
/// StreamError.
ExitCode writeTwoEndedSummary(const comtrade::RecordSource& local,
                              const RecordingRunOptions& options, std::FILE* output,
                              std::FILE* errors);

}  // namespace trivane::cli
