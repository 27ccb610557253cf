#pragma once

#include <cstdio>
#include <string>

namespace trivane::cli {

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

}  // namespace trivane::cli
