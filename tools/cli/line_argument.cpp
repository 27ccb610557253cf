// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/line_argument.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <complex>
#include <utility>

#include "formats/phasor_text.h"
#include "recording/text_fields.h"

namespace trivane::cli {
namespace {

// An impedance is read as a phasor argument is; a zero one locates nothing.
std::optional<std::complex<double>> impedanceOf(const std::string& text) {
    try {
        const Phasor z = parsePhasor(text);
        if (!(z.magnitude > 0.0) || !std::isfinite(z.magnitude)) {
            return std::nullopt;
        }
        return std::polar(z.magnitude, radiansOf(z.angleDegrees));
    } catch (const PhasorSyntaxError&) {
        return std::nullopt;
    }
}

// A positive number and an optional word of letters, which the fault's place
// is then given in.
std::optional<std::pair<double, std::string>> lengthOf(const std::string& text) {
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || !(value > 0.0) || !std::isfinite(value)) {
        return std::nullopt;
    }
    std::string unit(stop, end);
    unit.erase(0, unit.find_first_not_of(' '));
    if (unit.size() > 16 || !std::all_of(unit.begin(), unit.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        })) {
        return std::nullopt;
    }
    return std::pair{value, unit};
}

std::string notAnImpedance(const char* option, const std::string& text) {
    return std::string(option) + ": " + recording::quoteForMessage(text) +
           " is not an impedance (MAG@DEG or R+jX, not zero)";
}

}  // namespace

LineArgument lineArgument(const std::string& z1Text, const std::string& z0Text,
                          const std::string& lengthText) {
    const auto z1 = impedanceOf(z1Text);
    if (!z1) {
        return {std::nullopt, notAnImpedance("--line-z1", z1Text)};
    }
    const auto z0 = impedanceOf(z0Text);
    if (!z0) {
        return {std::nullopt, notAnImpedance("--line-z0", z0Text)};
    }
    const auto length = lengthOf(lengthText);
    if (!length) {
        return {std::nullopt, "--line-length: " + recording::quoteForMessage(lengthText) +
                                  " is not a positive number with an optional unit (42.5km)"};
    }
    return {recording::LineModel{*z1, *z0, length->first, length->second}, {}};
}

}  // namespace trivane::cli
