// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

// Files for the CLI tests: anonymous streams for in-process runs, named files
// for runs of the real program. Every helper reads and writes bytes as they
// are, with no newline translation.

namespace trivane::cli::test {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
/// An anonymous file, removed when closed.
using TemporaryFile = std::unique_ptr<std::FILE, FileCloser>;

/// A folder for one test's files, named for the test and this process, so
/// that test programs of two builds running at once never share one.
inline std::filesystem::path testFolder(const std::string& name) {
    return std::filesystem::path(::testing::TempDir()) /
           (name + "_" + std::to_string(static_cast<long>(::getpid())));
}

/// An anonymous file holding `content`, read from its start.
inline TemporaryFile temporaryFileWith(const std::string& content) {
    TemporaryFile file(std::tmpfile());
    std::fwrite(content.data(), 1, content.size(), file.get());
    std::rewind(file.get());
    return file;
}

/// Everything in `file`, from its start.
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

inline std::string contentOf(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

inline void writeFile(const std::filesystem::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

/// The lines of what a run wrote, without their line ends.
inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace trivane::cli::test
