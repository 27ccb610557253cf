// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>

#include "comtrade/record.h"
#include "tools/cli/recording_options.h"
#include "tools/cli/run.h"

// The command line's --write-comtrade: a record written again, in another
// revision or data format, cut to --from/--to or to --channels.

namespace trivane::cli {

/// Writes the record as options.writePath asks and says what was written on
/// `output` (text or JSON) and what the files do not hold as the record did
/// on `errors`. Throws RecordError and StreamError; a file that cannot be
/// written is said on `errors` and gives ExitCode::Io.
ExitCode writeComtrade(const comtrade::RecordSource& source, const RecordingRunOptions& options,
                       std::FILE* output, std::FILE* errors);

}  // namespace trivane::cli
