// SPDX-License-Identifier: GPL-3.0-or-later
#include "comtrade/text_fields.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/number_conversion.h"

namespace trivane::comtrade {

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const auto comma = line.find(',', start);
        if (comma == std::string_view::npos) {
            fields.push_back(trimmed(line.substr(start)));
            return fields;
        }
        fields.push_back(trimmed(line.substr(start, comma - start)));
        start = comma + 1;
    }
}

std::optional<double> parseReal(std::string_view text) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    double value = 0.0;
    const auto [end, error] = numberFromChars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<long long> parseInteger(std::string_view text) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::size_t decodeUtf8(std::string_view text, char32_t& codePoint) {
    if (text.empty()) {
        return 0;
    }
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1FU;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0FU;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07U;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0U) != 0x80U) {
            return 0;
        }
        codePoint = (codePoint << 6) | (next & 0x3FU);
    }
    // A longer form than the code point needs would let a check on the
    // short form be slipped past; surrogates belong to UTF-16 only.
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    if (codePoint < minimum || codePoint > 0x10FFFF || surrogate) {
        return 0;
    }
    return length;
}

bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    char32_t codePoint = 0;
    while (i < text.size()) {
        const std::size_t length = decodeUtf8(text.substr(i), codePoint);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

std::string toUtf8(std::string_view text) {
    if (isValidUtf8(text)) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size() * 2);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out.push_back(c);
        } else {
            out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return out;
}

namespace {

// C0 and C1 controls, zero-width characters, line and paragraph separators,
// the bidirectional overrides and isolates, and the byte-order mark.
bool isHiddenOrControl(char32_t codePoint) {
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0) ||
           (codePoint >= 0x200B && codePoint <= 0x200F) ||
           (codePoint >= 0x2028 && codePoint <= 0x202E) ||
           (codePoint >= 0x2060 && codePoint <= 0x206F) || codePoint == 0xFEFF;
}

void appendHexByte(std::string& out, unsigned char byte) {
    constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

// Appends what of `text` fits in `maxLength` bytes; returns how many bytes
// of `text` that took.
std::size_t appendEscaped(std::string& out, std::string_view text, std::size_t maxLength,
                          bool escapeQuoting) {
    std::size_t i = 0;
    while (i < text.size() && i < maxLength) {
        char32_t codePoint = 0;
        const std::size_t length = decodeUtf8(text.substr(i), codePoint);
        if (length > 1 && i + length > maxLength) {
            break;  // cut before a character rather than through it
        }
        const bool quoting = codePoint == '"' || codePoint == '\\';
        if (length == 0 || isHiddenOrControl(codePoint) || (escapeQuoting && quoting)) {
            // Every byte of a hidden character, so that it reads as its bytes.
            const std::size_t bytes = length == 0 ? 1 : length;
            for (std::size_t k = 0; k < bytes; ++k) {
                appendHexByte(out, static_cast<unsigned char>(text[i + k]));
            }
            i += bytes;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return i;
}

}  // namespace

std::string quoteForMessage(std::string_view text, std::size_t maxLength) {
    std::string quoted = "\"";
    if (appendEscaped(quoted, text, maxLength, true) < text.size()) {
        quoted += "...";
    }
    quoted += '"';
    return quoted;
}

std::string visibleText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendEscaped(out, text, text.size(), false);
    return out;
}

std::string numberText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

}  // namespace trivane::comtrade
