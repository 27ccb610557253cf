#pragma once

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "tools/cli/cli_run.h"

namespace trivane::cli::test {

/// What one in-process run wrote, and how it ended.
struct CapturedRun {
    ExitCode code = ExitCode::Ok;
    std::string out;
    std::string err;
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using TemporaryFile = std::unique_ptr<std::FILE, FileCloser>;

inline TemporaryFile temporaryFileWith(const std::string& content) {
    TemporaryFile file(std::tmpfile());
    std::fwrite(content.data(), 1, content.size(), file.get());
    std::rewind(file.get());
    return file;
}

inline std::string contentOf(std::FILE* file) {
    std::rewind(file);
    std::string content;
    char block[4096];
    std::size_t read = 0;
    while ((read = std::fread(block, 1, sizeof block, file)) > 0) {
        content.append(block, read);
    }
    return content;
}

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
