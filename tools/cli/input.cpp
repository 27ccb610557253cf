// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/input.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <system_error>

namespace trivane::cli {

std::vector<std::string> shieldNegativePhasors(std::vector<std::string> arguments) {
    for (std::string& argument : arguments) {
        if (argument.size() < 2 || argument[0] != '-' ||
            (argument[1] != 'j' && argument[1] != '.')) {
            continue;
        }
        try {
            parsePhasor(argument);
        } catch (const PhasorSyntaxError&) {
            continue;  // an option, or a mistake the option parser will name
        }
        argument.insert(argument[1] == 'j' ? 0 : 1, 1, '0');
    }
    return arguments;
}

namespace {

constexpr std::array<std::string_view, BatchLineParser::kFieldCount> kFieldNames = {
    "magA", "angA", "magB", "angB", "magC", "angC"};

// Plain loops: the generic find_first_not_of costs more than the rest of a
// field's parsing.
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text) {
    const char* first = text.data();
    const char* last = first + text.size();
    while (first != last && isBlank(*first)) {
        ++first;
    }
    while (last != first && isBlank(last[-1])) {
        --last;
    }
    return {first, static_cast<std::size_t>(last - first)};
}

// Calls `visit` with each trimmed, comma-separated field; returns their count.
template <typename Visit>
std::size_t forEachField(std::string_view line, Visit visit) {
    std::size_t count = 0;
    const char* fieldStart = line.data();
    const char* const end = line.data() + line.size();
    for (const char* p = fieldStart;; ++p) {
        if (p == end || *p == ',') {
            visit(count++, trimmed({fieldStart, static_cast<std::size_t>(p - fieldStart)}));
            if (p == end) {
                return count;
            }
            fieldStart = p + 1;
        }
    }
}

bool isHeader(std::string_view line) {
    bool anyNumber = false;
    forEachField(line, [&](std::size_t, std::string_view field) {
        anyNumber = anyNumber || readNumber(field).status != NumberStatus::NotANumber;
    });
    return !anyNumber;
}

BatchLine bad(std::string problem) {
    BatchLine line;
    line.kind = BatchLine::Kind::Bad;
    line.problem = std::move(problem);
    return line;
}

}  // namespace

BatchLine BatchLineParser::parse(std::string_view line) {
    const std::string_view content = trimmed(line);
    if (content.empty() || content.front() == '#') {
        return {};
    }
    if (!seenContent_) {
        seenContent_ = true;
        if (isHeader(content)) {
            BatchLine header;
            header.kind = BatchLine::Kind::Header;
            return header;
        }
    }

    std::array<std::string_view, kFieldCount> fields;
    const std::size_t count = forEachField(content, [&](std::size_t i, std::string_view field) {
        if (i < kFieldCount) {
            fields[i] = field;
        }
    });
    if (count != kFieldCount) {
        return bad("expected 6 fields (magA,angA,magB,angB,magC,angC), found " +
                   std::to_string(count));
    }

    std::array<double, kFieldCount> values{};
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        const NumberRead read = readNumber(fields[i]);
        if (read.status != NumberStatus::Ok) {
            const std::string what = fields[i].empty()
                                         ? std::string(" is empty")
                                         : ": " + quoteForMessage(fields[i]) + " " +
                                               std::string(describeProblem(read.status));
            return bad("field " + std::to_string(i + 1) + " (" + std::string(kFieldNames[i]) + ")" +
                       what);
        }
        values[i] = read.value;
    }
    BatchLine set;
    set.kind = BatchLine::Kind::Set;
    set.phases = {Phasor{values[0], values[1]}, Phasor{values[2], values[3]},
                  Phasor{values[4], values[5]}};
    return set;
}

}  // namespace trivane::cli
