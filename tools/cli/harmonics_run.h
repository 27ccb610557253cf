// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>

#include "comtrade/record.h"
#include "tools/cli/recording_options.h"
#include "tools/cli/run.h"

// The command line's --harmonics: a record's spectra, one row per window
// and channel, and what the rows cannot show said once on standard error.

namespace trivane::cli {

/// Throws RecordError and StreamError; a record that breaks off after some
/// windows gives those and ExitCode::Partial.
ExitCode writeHarmonics(const comtrade::RecordSource& source, const RecordingRunOptions& options,
                        std::FILE* output, std::FILE* errors);

}  // namespace trivane::cli
