// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/frequency_text.h"

#include <charconv>
#include <cstdio>

#include "comtrade/text_fields.h"
#include "engine/number_conversion.h"

namespace trivane::recording {
namespace {

std::string significant(double value, int digits) {
    char text[32];
    const char* end =
        numberToChars(text, text + sizeof text, value, std::chars_format::general, digits).ptr;
    return std::string(text, static_cast<std::size_t>(end - text));
}

// The shortest text that reads back as `value`: 50, 59.94.
std::string shortest(double value) {
    char text[32];
    const char* end = numberToChars(text, text + sizeof text, value).ptr;
    return std::string(text, static_cast<std::size_t>(end - text));
}

}  // namespace

std::string followingText(const FrequencyChoice& frequency) {
    const double declared = frequency.nominalHz.value_or(frequency.usedHz);
    return "a window more than " + significant(frequency.bandShare * declared, 3) + " Hz off " +
           shortest(declared) + " Hz is estimated at its own";
}

std::string measuredText(const FrequencyChoice& frequency) {
    std::string measured = "not measured";
    if (frequency.measuredHz) {
        char text[32];
        std::snprintf(text, sizeof text, "%.3f Hz", *frequency.measuredHz);
        measured = text + std::string(" on group ") + comtrade::visibleText(frequency.channel);
    }
    if (frequency.follows) {
        measured += "; " + followingText(frequency);
    }
    return measured;
}

}  // namespace trivane::recording
