// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>

#include "comtrade/record.h"
#include "tools/cli/recording_options.h"
#include "tools/cli/run.h"

// The command line's --summary and --events: what happened in a record (its
// trigger, faults and sags) and what its status channels did.

namespace trivane::cli {

/// The summary of the record as text or one JSON object (CSV is taken as
/// text); of the samples before a break where the data breaks off, which
/// `errors` says and the Partial code tells. Throws RecordError and
/// StreamError.
ExitCode writeSummary(const comtrade::RecordSource& source, const RecordingRunOptions& options,
                      std::FILE* output, std::FILE* errors);

/// One row per status change, in time order, of every status channel or of
/// those options.statusChannels names; up to a break as writeSummary goes.
/// Throws RecordError and StreamError.
ExitCode writeEvents(const comtrade::RecordSource& source, const RecordingRunOptions& options,
                     std::FILE* output, std::FILE* errors);

}  // namespace trivane::cli
