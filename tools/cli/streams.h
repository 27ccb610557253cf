// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reading the input line by line and writing the output in blocks; both
// report failure as a StreamError.

#include <cstddef>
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

/// One line of input: a line without its "\n" or "\r\n", or several
/// lines when a quoted field holds line breaks.
struct InputLine {
    enum class Problem {
        None,
        TooLong,       ///< longer than the limit; `text` is empty
        UnclosedQuote  ///< a quote opens but no close follows in reach; `text` is its line
    };
    std::string_view text;     ///< valid until the next call of LineReader::next
    std::uint64_t number = 0;  ///< the number of its first line
    Problem problem = Problem::None;
    std::uint64_t lines = 1;  ///< the lines it spans: more where a quoted field holds breaks
};

/// Splits a stream into lines through one fixed buffer, so memory stays
/// flat however long the input is; a line longer than the limit is reported
/// as such and skipped, not collected. A UTF-8 byte order mark at the very
/// start is dropped. Lines end in LF or CR LF, or, in a file that holds no
/// LF, in CR alone. Reads from the file descriptor directly, so that it can
/// tell whether the next read would wait, and ends at the first end of file.
class LineReader {
public:
    static constexpr std::size_t kMaxLineLength = std::size_t{64} * 1024;

    enum class Status { Line, WouldWait, End };

    explicit LineReader(std::FILE* file);

    /// The next line into `line`, reading only what is ready: WouldWait
    /// when the input has nothing more at the moment. Throws StreamError.
    Status next(InputLine& line);

    /// Waits until the input has more, or ends. Throws StreamError.
    void wait();

private:
    bool extract(InputLine& line);
    InputLine finish(std::string_view text, std::uint64_t lines, InputLine::Problem problem);
    void compact();
    void readBlock();

    int fd_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::size_t scanned_ = 0;         ///< where the search for the end of the line goes on
    std::uint64_t scannedLines_ = 0;  ///< line breaks inside quotes up to `scanned_`
    bool quoteOpen_ = false;          ///< at `scanned_`
    bool skipping_ = false;           ///< dropping the rest of an overlong line
    bool endOfFile_ = false;
    std::uint64_t lineNumber_ = 0;
    char lineEnd_ = '\n';
    bool lineEndKnown_ = false;
};

/// Collects output text and hands it to a stream in large blocks, so that a
/// row costs no system call. Throws StreamError when writing fails.
class BufferedOutput {
public:
    static constexpr std::size_t kBlockSize = std::size_t{256} * 1024;

    explicit BufferedOutput(std::FILE* file);

    /// Where to append the next text.
    std::string& text() { return text_; }
    /// Appends `text`, or writes it at once when it is a block by itself.
    void append(std::string_view text);
    /// Writes the collected text once a block is full.
    void writeIfFull();
    /// Writes everything collected and flushes the stream, so that a reader
    /// sees it now.
    void finish();

private:
    void write();

    std::FILE* file_;
    std::string text_;
};

/// Replaces the file at `path` with `content`, whole or not at all (a device
/// or a pipe is written as it stands). Throws StreamError.
void writeFile(const std::string& path, const std::string& content);

}  // namespace trivane::cli
