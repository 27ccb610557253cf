// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/result_fields.h"

#include "comtrade/text_fields.h"
#include "engine/decimal_format.h"

namespace trivane {
namespace {

std::optional<ResultValue> figure(double value) {
    return ResultValue{value, false};
}

std::optional<ResultValue> ratioOf(const std::optional<double>& ratio, bool asPercent) {
    if (!ratio) {
        return std::nullopt;
    }
    return ResultValue{*ratio, asPercent};
}

std::optional<ResultValue> percentOf(const std::optional<double>& ratio) {
    return ratioOf(ratio, true);
}

}  // namespace

ResultValues resultValuesOf(const SetFigures& f) {
    const SequenceComponents& c = f.components;
    return {figure(c.zero.magnitude),          figure(c.zero.angleDegrees),
            figure(c.positive.magnitude),      figure(c.positive.angleDegrees),
            figure(c.negative.magnitude),      figure(c.negative.angleDegrees),
            ratioOf(c.unbalance, false),       percentOf(c.unbalance),
            percentOf(c.voltageUnbalance),     percentOf(c.zeroToPositive),
            percentOf(f.lineVoltageUnbalance), percentOf(f.phaseVoltageUnbalance),
            figure(f.threeI0.magnitude),       figure(f.threeI0.angleDegrees),
            figure(f.threeI2.magnitude),       figure(f.threeI2.angleDegrees)};
}

std::string_view rotationKey(PhaseRotation rotation) {
    return rotation == PhaseRotation::ABC ? "abc" : "acb";
}

void appendResultNumber(std::string& out, long double value, int decimals) {
    appendDecimal(out, value, decimals, '.', Rounding::Once);
}

bool needsCsvQuotes(std::string_view text) {
    // A plain loop: find_first_of looks each character up in the set with a
    // call of its own.
    for (const char c : text) {
        if (c == ',' || c == '"' || c == '\r' || c == '\n') {
            return true;
        }
    }
    return false;
}

void appendCsvField(std::string& out, std::string_view text) {
    if (!needsCsvQuotes(text)) {
        out += text;
        return;
    }
    out += '"';
    for (const char c : text) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    out += '"';
}

void appendJsonString(std::string& out, std::string_view text) {
    constexpr char kHex[] = "0123456789abcdef";
    // JSON is UTF-8: other text (a Latin-1 export's field) is read as Latin-1,
    // as the recording library reads a record's names.
    std::string converted;
    if (!comtrade::isValidUtf8(text)) {
        converted = comtrade::toUtf8(text);
        text = converted;
    }
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    out += '"';
}

}  // namespace trivane
