#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "tools/cli/stream_error.h"

namespace trivane::cli {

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

}  // namespace trivane::cli
