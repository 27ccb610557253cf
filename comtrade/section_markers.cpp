// SPDX-License-Identifier: GPL-3.0-or-later
#include "comtrade/section_markers.h"

#include <cctype>

#include "comtrade/text_fields.h"

namespace trivane::comtrade {
namespace {

std::string upperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

// Drops the leading run of `c` from `text`; how many there were.
std::size_t dropLeading(std::string_view& text, char c) {
    std::size_t count = 0;
    while (count < text.size() && text[count] == c) {
        ++count;
    }
    text.remove_prefix(count);
    return count;
}

std::size_t dropTrailing(std::string_view& text, char c) {
    std::size_t count = 0;
    while (count < text.size() && text[text.size() - 1 - count] == c) {
        ++count;
    }
    text.remove_suffix(count);
    return count;
}

void dropBlanks(std::string_view& text) {
    text = trimmed(text);
}

// The next word of letters and digits.
std::string_view takeWord(std::string_view& text) {
    std::size_t length = 0;
    while (length < text.size() && std::isalnum(static_cast<unsigned char>(text[length])) != 0) {
        ++length;
    }
    const std::string_view word = text.substr(0, length);
    text.remove_prefix(length);
    dropBlanks(text);
    return word;
}

}  // namespace

std::optional<SectionMarker> sectionMarker(std::string_view line) {
    line = trimmed(line);
    // Long enough to be a marker, and bounded so that a data line is never
    // worked through.
    if (line.size() < 14 || line.size() > 80 || line[0] != '-') {
        return std::nullopt;
    }
    const std::string_view whole = line;
    if (dropLeading(line, '-') < 2 || dropTrailing(line, '-') < 2) {
        return std::nullopt;
    }
    dropBlanks(line);
    if (upperCase(takeWord(line)) != "FILE") {
        return std::nullopt;
    }
    std::string_view rest = line;
    if (upperCase(takeWord(rest)) != "TYPE") {
        return std::nullopt;
    }
    line = rest;
    if (!line.empty() && line.front() == ':') {
        line.remove_prefix(1);
        dropBlanks(line);
    }
    SectionMarker marker;
    marker.kind = upperCase(takeWord(line));
    if (marker.kind != "CFG" && marker.kind != "INF" && marker.kind != "HDR" &&
        marker.kind != "DAT") {
        return std::nullopt;
    }
    if (marker.kind == "DAT" && !line.empty() && line.front() != ':' &&
        std::isalpha(static_cast<unsigned char>(line.front())) != 0) {
        marker.format = upperCase(takeWord(line));
    }
    if (!line.empty() && line.front() == ':') {
        line.remove_prefix(1);
        dropBlanks(line);
    }
    if (!line.empty()) {
        const auto size = parseInteger(line);
        if (!size || *size < 0) {
            return std::nullopt;
        }
        marker.size = static_cast<std::uint64_t>(*size);
    }
    std::string standard = "--- file type: " + marker.kind;
    if (!marker.format.empty()) {
        standard += " " + marker.format;
    }
    if (marker.size) {
        standard += ": " + std::to_string(*marker.size);
    }
    standard += " ---";
    // The data's marker names its format.
    marker.standard =
        upperCase(whole) == upperCase(standard) && (marker.kind != "DAT" || !marker.format.empty());
    return marker;
}

}  // namespace trivane::comtrade
