/*
 * Turns command-line text into a checked double and supplies the wording for a refusal: the status
 * of a read picks the phrase, and the offending text goes beside it in quoted, escaped form.
 */
#include "tools/cli/number_text.h"

#include <charconv>
#include <cmath>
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
    // Empty text and trailing characters make it no number even if a prefix parsed: "12x" stops at
    // the x. This test precedes the range test, so "1e999" is OutOfRange but "1e999x" is
    // NotANumber.
    if (text.empty() || stop != end) {
        return {};
    }
    if (error == std::errc::result_out_of_range) {
        read.status = NumberStatus::OutOfRange;
    } else if (error != std::errc{}) {
        read.status = NumberStatus::NotANumber;
    } else if (!std::isfinite(read.value)) {
        // from_chars takes "inf" and "nan" without an error, so this test is what keeps them from
        // passing as Ok.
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
        // Quote and backslash are escaped too, so that the closing quote stays unmistakable; byte
        // 0x1B becomes \x1B. The limit counts input bytes, not output characters.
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

}  // namespace trivane::cli
