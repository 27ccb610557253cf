// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <cstdio>
#include <string>

#include "tests/tools/temporary_file.h"
#include "tools/cli/run.h"

namespace trivane::cli::test {

/// What one in-process run wrote, and how it ended.
struct CapturedRun {
    ExitCode code = ExitCode::Ok;
    std::string out;
    std::string err;
};

/// runSingle with its output and errors captured.
inline CapturedRun captureSingle(const std::array<Phasor, 3>& phases, const RunOptions& options) {
    const TemporaryFile out(std::tmpfile());
    const TemporaryFile err(std::tmpfile());
    const ExitCode code = runSingle(phases, {}, options, out.get(), err.get());
    return {code, contentOf(out.get()), contentOf(err.get())};
}

/// runBatch over `input` with its output and errors captured.
inline CapturedRun captureBatch(const std::string& input, const RunOptions& options) {
    const TemporaryFile in = temporaryFileWith(input);
    const TemporaryFile out(std::tmpfile());
    const TemporaryFile err(std::tmpfile());
    const ExitCode code = runBatch(in.get(), options, out.get(), err.get());
    return {code, contentOf(out.get()), contentOf(err.get())};
}

}  // namespace trivane::cli::test
