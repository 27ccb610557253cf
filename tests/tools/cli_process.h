// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/tools/temporary_file.h"

// The real trivane-cli run as a user's shell runs it, with its standard
// streams in files of a test's own directory.

namespace trivane::cli::test {

struct ProcessRun {
    int code = -1;
    std::string out;
    std::string err;
};

/// `text` as one word for the shell, whatever it holds.
inline std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

/// Runs trivane-cli with `arguments` and `input` on its standard input,
/// keeping its streams in `dir`. With `outputPath` its standard output goes
/// there instead, and `out` stays empty. `shellFirst` runs before it in the
/// same shell (a memory limit, say).
inline ProcessRun runCli(const std::filesystem::path& dir,
                         const std::vector<std::string>& arguments, const std::string& input = {},
                         const std::string& outputPath = {}, const std::string& shellFirst = {}) {
    writeFile(dir / "stdin", input);
    std::string command = shellFirst + shellQuoted(TRIVANE_CLI_PATH);
    for (const std::string& argument : arguments) {
        command += " " + shellQuoted(argument);
    }
    const std::filesystem::path out =
        outputPath.empty() ? dir / "stdout" : std::filesystem::path(outputPath);
    command += " < " + shellQuoted(dir / "stdin") + " > " + shellQuoted(out) + " 2> " +
               shellQuoted(dir / "stderr");
    const int status = std::system(command.c_str());
    ProcessRun result;
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = outputPath.empty() ? contentOf(out) : std::string();
    result.err = contentOf(dir / "stderr");
    return result;
}

}  // namespace trivane::cli::test
