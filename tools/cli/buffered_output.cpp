/*
 * Collects text in one string and passes it to a C stream with fwrite. Callers append through
 * text(), call writeIfFull() between pieces and end with finish(), which writes the last partial
 * block and flushes the stream.
 */
#include "tools/cli/buffered_output.h"

#include <cerrno>
#include <cstring>

#include "tools/cli/stream_error.h"

namespace trivane::cli {
namespace {

[[noreturn]] void failed() {
    throw StreamError(std::string("cannot write the output: ") + std::strerror(errno));
}

}  // namespace

BufferedOutput::BufferedOutput(std::FILE* file) : file_(file) {
    // The extra room lets the piece that crosses the block size fit without a reallocation, as
    // long as it is under 4096 bytes.
    text_.reserve(kBlockSize + 4096);
}

void BufferedOutput::writeIfFull() {
    if (text_.size() >= kBlockSize) {
        write();
    }
}

void BufferedOutput::finish() {
    write();
    if (std::fflush(file_) != 0) {
        failed();
    }
}

void BufferedOutput::write() {
    if (!text_.empty() && std::fwrite(text_.data(), 1, text_.size(), file_) != text_.size()) {
        failed();
    }
    text_.clear();
}

}  // namespace trivane::cli
