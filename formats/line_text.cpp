// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/line_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <complex>
#include <utility>

#include "comtrade/text_fields.h"
#include "engine/number_conversion.h"
#include "formats/phasor_text.h"

namespace trivane {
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
    const auto [stop, error] = numberFromChars(text.data(), end, value);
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

std::string notAnImpedance(const LineField& field) {
    return field.name + ": " + comtrade::quoteForMessage(field.text) +
           " is not an impedance (MAG@DEG or R+jX, not zero)";
}

}  // namespace

LineReading readLine(const LineField& z1, const LineField& z0, const LineField& length) {
    const auto z1Value = impedanceOf(z1.text);
    if (!z1Value) {
        return {std::nullopt, notAnImpedance(z1)};
    }
    const auto z0Value = impedanceOf(z0.text);
    if (!z0Value) {
        return {std::nullopt, notAnImpedance(z0)};
    }
    const auto lengthValue = lengthOf(length.text);
    if (!lengthValue) {
        return {std::nullopt, length.name + ": " + comtrade::quoteForMessage(length.text) +
                                  " is not a positive number with an optional unit (42.5km)"};
    }
    return {analysis::LineModel{*z1Value, *z0Value, lengthValue->first, lengthValue->second}, {}};
}

}  // namespace trivane
