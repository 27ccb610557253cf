// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/streams.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include <poll.h>
#include <unistd.h>

#include "comtrade/writer.h"

namespace trivane::cli {

namespace {

constexpr std::size_t kBufferSize = std::size_t{1024} * 1024;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

LineReader::LineReader(std::FILE* file) : fd_(fileno(file)), buffer_(kBufferSize) {}

LineReader::Status LineReader::next(InputLine& line) {
    for (;;) {
        if (extract(line)) {
            return Status::Line;
        }
        if (endOfFile_) {
            return Status::End;
        }
        pollfd ready{fd_, POLLIN, 0};
        int polled = 0;
        while ((polled = ::poll(&ready, 1, 0)) < 0 && errno == EINTR) {
        }
        // A descriptor that cannot be polled is read as it comes.
        if (polled == 0) {
            return Status::WouldWait;
        }
        readBlock();
    }
}

void LineReader::wait() {
    readBlock();
}

bool LineReader::extract(InputLine& line) {
    char* const data = buffer_.data();
    if (skipping_) {
        const auto* newline =
            static_cast<const char*>(std::memchr(data + begin_, lineEnd_, end_ - begin_));
        if (newline == nullptr) {
            begin_ = scanned_ = end_;
            skipping_ = !endOfFile_;
            return false;
        }
        begin_ = scanned_ = static_cast<std::size_t>(newline - data) + 1;
        skipping_ = false;
    }
    for (;;) {
        const char* const from = data + scanned_;
        const auto* newline =
            static_cast<const char*>(std::memchr(from, lineEnd_, end_ - scanned_));
        const char* const lineEnd = newline != nullptr ? newline : data + end_;
        for (const char* quote = from;
             (quote = static_cast<const char*>(
                  std::memchr(quote, '"', static_cast<std::size_t>(lineEnd - quote)))) != nullptr;
             ++quote) {
            quoteOpen_ = !quoteOpen_;
        }
        scanned_ = static_cast<std::size_t>(lineEnd - data);
        if (newline != nullptr) {
            ++scanned_;
            if (!quoteOpen_) {
                const std::string_view text(data + begin_, scanned_ - 1 - begin_);
                const std::uint64_t lines = scannedLines_ + 1;
                begin_ = scanned_;
                scannedLines_ = 0;
                line = finish(text, lines,
                              text.size() > kMaxLineLength ? InputLine::Problem::TooLong
                                                           : InputLine::Problem::None);
                return true;
            }
            ++scannedLines_;
            if (scanned_ - begin_ > kMaxLineLength) {
                break;  // an open quote that closes nowhere near
            }
            continue;
        }
        if (end_ - begin_ > kMaxLineLength) {
            if (scannedLines_ > 0) {
                break;
            }
            line = finish({}, 1, InputLine::Problem::TooLong);
            begin_ = scanned_ = end_;
            quoteOpen_ = false;
            skipping_ = true;
            return true;
        }
        if (!endOfFile_) {
            return false;
        }
        if (begin_ == end_) {
            return false;
        }
        if (!quoteOpen_) {
            const std::string_view text(data + begin_, end_ - begin_);
            const std::uint64_t lines = scannedLines_ + 1;
            begin_ = scanned_ = end_;
            scannedLines_ = 0;
            line = finish(text, lines, InputLine::Problem::None);
            return true;
        }
        break;
    }
    // The quote opened on the line's first line is taken for a stray one:
    // that line is reported, and reading goes on with the line after it.
    const auto* firstNewline =
        static_cast<const char*>(std::memchr(data + begin_, lineEnd_, end_ - begin_));
    const std::size_t firstEnd =
        firstNewline != nullptr ? static_cast<std::size_t>(firstNewline - data) : end_;
    const std::string_view text(data + begin_, firstEnd - begin_);
    begin_ = scanned_ = firstNewline != nullptr ? firstEnd + 1 : end_;
    scannedLines_ = 0;
    quoteOpen_ = false;
    line = finish(text, 1, InputLine::Problem::UnclosedQuote);
    return true;
}

InputLine LineReader::finish(std::string_view text, std::uint64_t lines,
                             InputLine::Problem problem) {
    InputLine line{{}, lineNumber_ + 1, problem, lines};
    lineNumber_ += lines;
    if (problem == InputLine::Problem::TooLong) {
        return line;
    }
    if (!text.empty() && text.back() == '\r') {
        text.remove_suffix(1);
    }
    if (line.number == 1 && text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    line.text = text;
    return line;
}

void LineReader::compact() {
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        scanned_ -= begin_;
        begin_ = 0;
    }
}

void LineReader::readBlock() {
    compact();
    ssize_t read = 0;
    while ((read = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_)) < 0 &&
           errno == EINTR) {
    }
    if (read < 0) {
        throw StreamError(std::string("cannot read the input: ") + std::strerror(errno));
    }
    if (!lineEndKnown_ && read > 0) {
        // Old Mac files end their lines with CR alone; a file with any LF
        // ends them with LF.
        const std::string_view block(buffer_.data() + end_, static_cast<std::size_t>(read));
        if (block.find('\n') != std::string_view::npos) {
            lineEndKnown_ = true;
        } else if (block.find('\r') != std::string_view::npos) {
            lineEnd_ = '\r';
            lineEndKnown_ = true;
        }
    }
    end_ += static_cast<std::size_t>(read);
    endOfFile_ = read == 0;
}

namespace {

[[noreturn]] void failed() {
    throw StreamError(std::string("cannot write the output: ") + std::strerror(errno));
}

}  // namespace

BufferedOutput::BufferedOutput(std::FILE* file) : file_(file) {
    text_.reserve(kBlockSize + 4096);
}

void BufferedOutput::append(std::string_view text) {
    if (text_.size() + text.size() < kBlockSize) {
        text_ += text;
        return;
    }
    write();
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
        failed();
    }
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
    // A file is replaced whole, as a record is; a device or a pipe (a
    // picture to /dev/stdout) cannot be, and is written as it stands.
    std::error_code error;
    const auto kind = std::filesystem::status(path, error).type();
    if (kind == std::filesystem::file_type::not_found ||
        kind == std::filesystem::file_type::regular) {
        try {
            comtrade::writeFilesWhole({{path, content}});
        } catch (const comtrade::WriteError& failed) {
            throw StreamError(failed.what());
        }
        return;
    }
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
