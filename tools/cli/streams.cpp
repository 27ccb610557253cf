// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/streams.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace trivane::cli {

namespace {

constexpr std::size_t kBufferSize = 1024 * 1024;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

LineReader::LineReader(std::FILE* file) : file_(file), buffer_(kBufferSize) {}

std::optional<InputLine> LineReader::next() {
    for (;;) {
        const char* const data = buffer_.data();
        const auto* newline =
            static_cast<const char*>(std::memchr(data + begin_, '\n', end_ - begin_));
        if (newline != nullptr) {
            const std::string_view text(data + begin_,
                                        static_cast<std::size_t>(newline - data) - begin_);
            begin_ = static_cast<std::size_t>(newline - data) + 1;
            if (text.size() > kMaxLineLength) {
                return InputLine{{}, ++lineNumber_, true};
            }
            return finish(text);
        }
        if (end_ - begin_ > kMaxLineLength) {
            skipRestOfLine();
            return InputLine{{}, ++lineNumber_, true};
        }
        if (endOfFile_) {
            if (begin_ == end_) {
                return std::nullopt;
            }
            const std::string_view text(data + begin_, end_ - begin_);
            begin_ = end_;
            return finish(text);
        }
        fill();
    }
}

bool LineReader::fill() {
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    const std::size_t read = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
    end_ += read;
    if (read == 0) {
        if (std::ferror(file_)) {
            throw StreamError(std::string("cannot read the input: ") + std::strerror(errno));
        }
        endOfFile_ = true;
    }
    return read > 0;
}

void LineReader::skipRestOfLine() {
    for (;;) {
        const char* const data = buffer_.data();
        const auto* newline =
            static_cast<const char*>(std::memchr(data + begin_, '\n', end_ - begin_));
        if (newline != nullptr) {
            begin_ = static_cast<std::size_t>(newline - data) + 1;
            return;
        }
        begin_ = end_;
        if (!fill()) {
            return;
        }
    }
}

InputLine LineReader::finish(std::string_view text) {
    ++lineNumber_;
    if (!text.empty() && text.back() == '\r') {
        text.remove_suffix(1);
    }
    if (lineNumber_ == 1 && text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    return InputLine{text, lineNumber_, false};
}

namespace {

[[noreturn]] void failed() {
    throw StreamError(std::string("cannot write the output: ") + std::strerror(errno));
}

}  // namespace

BufferedOutput::BufferedOutput(std::FILE* file) : file_(file) {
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

void writeFile(const std::string& path, const std::string& content) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        throw StreamError("cannot write " + path + ": " + std::strerror(errno));
    }
    const bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    const int writeError = errno;
    if (std::fclose(file) != 0 || !written) {
        throw StreamError("cannot write " + path + ": " +
                          std::strerror(written ? errno : writeError));
    }
}

}  // namespace trivane::cli
