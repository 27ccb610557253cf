// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target over a whole batch run: the line reader, the layout and
// header decision, the row parser and the row writers. An input is one byte
// of settings, then the batch text. Besides crashes and sanitizer reports, a
// finding is output that a terminal or a JSON Lines reader would misread: a
// raw control byte in the text table, the messages or a JSON line, or a JSON
// line that is not one object.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <sys/mman.h>

#include "tools/cli/run.h"

namespace {

using trivane::RowFormat;
using trivane::cli::RunOptions;

std::string contentOf(std::FILE* file) {
    std::string text;
    std::rewind(file);
    char block[4096];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) {
        text.append(block, got);
    }
    return text;
}

// A file in memory: the line reader reads a descriptor, and files on disk
// would cost more than the run itself.
std::FILE* memoryFile() {
    const int fd = ::memfd_create("batch", 0);
    return fd < 0 ? nullptr : ::fdopen(fd, "w+b");
}

void require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

bool hasRawControl(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\n') || byte == 0x7F) {
            return true;
        }
    }
    return false;
}

RunOptions optionsOf(std::uint8_t knobs) {
    RunOptions options;
    options.format = static_cast<RowFormat>((knobs & 0x03) % 3);
    options.decimals = (knobs >> 2) % 2 == 0 ? 2 : 15;
    options.reference =
        knobs & 0x08 ? trivane::ReportReference::LikeWindow : trivane::ReportReference::PhaseA;
    options.rules.rotation =
        knobs & 0x10 ? trivane::PhaseRotation::ACB : trivane::PhaseRotation::ABC;
    options.batch.decimalComma = (knobs & 0x20) != 0;
    options.batch.rectangular = (knobs & 0x40) != 0;
    if (knobs & 0x80) {
        // Columns by number and by name, and a kept field, so that the
        // header search and carried fields are reached too.
        options.batch.columns = options.batch.rectangular
                                    ? std::vector<std::string>{"2", "3", "4", "5", "6", "7"}
                                    : std::vector<std::string>{"b", "c", "d"};
        options.batch.keep = {"1"};
    }
    options.jobs = 1;
    return options;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const RunOptions options = optionsOf(bytes[0]);
    std::FILE* input = memoryFile();
    std::FILE* output = memoryFile();
    std::FILE* errors = memoryFile();
    require(input != nullptr && output != nullptr && errors != nullptr);
    std::fwrite(bytes + 1, 1, size - 1, input);
    std::fflush(input);
    std::rewind(input);

    trivane::cli::runBatch(input, options, output, errors);
    const std::string rows = contentOf(output);
    const std::string messages = contentOf(errors);
    std::fclose(input);
    std::fclose(output);
    std::fclose(errors);

    require(!hasRawControl(messages));
    if (options.format != RowFormat::Csv) {
        // A CSV field may hold a line break inside its quotes; a table row
        // and a JSON line may not.
        require(!hasRawControl(rows));
    }
    if (options.format == RowFormat::Json) {
        for (std::size_t start = 0; start < rows.size();) {
            const std::size_t end = rows.find('\n', start);
            require(end != std::string::npos && rows[start] == '{' && rows[end - 1] == '}');
            start = end + 1;
        }
    }
    return 0;
}
