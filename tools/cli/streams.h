// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reading the input line by line and writing the output in blocks; both
// report failure as a StreamError.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace trivane::cli {

/// Reading or writing a stream or file failed; the message says which and why.
class StreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// One line of input, without its "\n" or "\r\n".
struct InputLine {
    std::string_view text;  ///< valid until the next call of LineReader::next
    std::uint64_t number = 0;
    bool tooLong = false;  ///< the line exceeded the limit; `text` is empty
};

/// Splits a stream into lines through one fixed buffer, so memory stays flat
/// however long the input is; a line longer than the limit is reported as
/// such and skipped, not collected. A UTF-8 byte order mark at the very start
/// is dropped.
class LineReader {
public:
    static constexpr std::size_t kMaxLineLength = 64 * 1024;

    explicit LineReader(std::FILE* file);

    /// The next line, or nothing at the end of the input. Throws StreamError.
    std::optional<InputLine> next();

private:
    bool fill();
    void skipRestOfLine();
    InputLine finish(std::string_view text);

    std::FILE* file_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool endOfFile_ = false;
    std::uint64_t lineNumber_ = 0;
};

/// Collects output text and hands it to a stream in large blocks, so that a
/// row costs no system call. Throws StreamError when writing fails.
class BufferedOutput {
public:
    static constexpr std::size_t kBlockSize = 256 * 1024;

    explicit BufferedOutput(std::FILE* file);

    /// Where to append the next text.
    std::string& text() { return text_; }
    /// Writes the collected text once a block is full.
    void writeIfFull();
    /// Writes everything collected and flushes the stream.
    void finish();

private:
    void write();

    std::FILE* file_;
    std::string text_;
};

/// Replaces the file at `path` with `content`. Throws StreamError.
void writeFile(const std::string& path, const std::string& content);

}  // namespace trivane::cli
