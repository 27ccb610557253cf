// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/input.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <system_error>

namespace trivane::cli {

NumberRead readNumber(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // from_chars would take the sign after the "+" as its own.
        if (!text.empty() && text.front() == '-') {
            return {};
        }
    }
    NumberRead read;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, read.value);
    if (text.empty() || stop != end) {
        return {};
    }
    if (error == std::errc::result_out_of_range) {
        read.status = NumberStatus::OutOfRange;
    } else if (error != std::errc{}) {
        read.status = NumberStatus::NotANumber;
    } else if (!std::isfinite(read.value)) {
        read.status = NumberStatus::NotFinite;
    } else {
        read.status = NumberStatus::Ok;
    }
    return read;
}

std::string_view describeProblem(NumberStatus status) {
    switch (status) {
        case NumberStatus::Ok:
            return "is a number";
        case NumberStatus::NotANumber:
            return "is not a number";
        case NumberStatus::NotFinite:
            return "is not finite";
        case NumberStatus::OutOfRange:
            return "is out of range";
    }
    return "is not a number";
}

std::string quoteForMessage(std::string_view text, std::size_t maxLength) {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string quoted = "\"";
    for (std::size_t i = 0; i < text.size() && i < maxLength; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte >= 0x7F || byte == '"' || byte == '\\') {
            quoted += "\\x";
            quoted += kHex[byte >> 4];
            quoted += kHex[byte & 0xF];
        } else {
            quoted += static_cast<char>(byte);
        }
    }
    if (text.size() > maxLength) {
        quoted += "...";
    }
    quoted += '"';
    return quoted;
}

namespace {

[[noreturn]] void reject(std::string_view argument, std::string_view reason) {
    throw PhasorSyntaxError(quoteForMessage(argument) + " is not a phasor: " + std::string(reason));
}

double partOf(std::string_view argument, std::string_view part, std::string_view partName) {
    const NumberRead read = readNumber(part);
    if (read.status != NumberStatus::Ok) {
        reject(argument, std::string(partName) + " " + quoteForMessage(part) + " " +
                             std::string(describeProblem(read.status)));
    }
    return read.value;
}

Phasor fromRectangular(std::string_view argument, double re, double im) {
    const double magnitude = std::hypot(re, im);
    if (!std::isfinite(magnitude)) {
        reject(argument, "its magnitude is out of range");
    }
    if (magnitude == 0.0) {
        return {};  // atan2 of a signed zero would give ±180
    }
    return {magnitude, std::atan2(im, re) * 180.0 / std::numbers::pi};
}

}  // namespace

Phasor parsePhasor(std::string_view text) {
    constexpr std::string_view kForms = "write magnitude@degrees (10@-120) or re+jim (12+j24)";
    if (text.empty()) {
        reject(text, "it is empty; " + std::string(kForms));
    }
    if (const auto at = text.find('@'); at != std::string_view::npos) {
        const double magnitude = partOf(text, text.substr(0, at), "the magnitude");
        const double angle = partOf(text, text.substr(at + 1), "the angle");
        return {magnitude, angle};
    }
    const auto j = text.find('j');
    if (j == std::string_view::npos) {
        const NumberRead real = readNumber(text);
        if (real.status == NumberStatus::NotANumber) {
            reject(text, kForms);
        }
        return fromRectangular(text, partOf(text, text, "the real part"), 0.0);
    }
    std::string_view realText = text.substr(0, j);
    double imaginarySign = 1.0;
    if (!realText.empty()) {
        const char sign = realText.back();
        if (sign != '+' && sign != '-') {
            reject(text, "write the imaginary part after +j or -j, as in 12+j24");
        }
        imaginarySign = sign == '-' ? -1.0 : 1.0;
        realText.remove_suffix(1);
    }
    const std::string_view imaginaryText = text.substr(j + 1);
    if (imaginaryText.empty() || imaginaryText.front() == '+' || imaginaryText.front() == '-') {
        reject(text, "write the imaginary part after +j or -j, as in 12+j24");
    }
    const double re = realText.empty() ? 0.0 : partOf(text, realText, "the real part");
    const double im = imaginarySign * partOf(text, imaginaryText, "the imaginary part");
    return fromRectangular(text, re, im);
}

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
