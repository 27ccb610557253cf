// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/window_table.h"

#include <array>
#include <optional>
#include <string_view>

#include "engine/decimal_format.h"

namespace trivane::recording {
namespace {

// Writes windows as CSV: windowCsvHeader gives the heading line and appendWindowCsvRow adds one
// line per window to the caller's string. The order of these names must match the order in which a
// row is written: time and group, two fields for each of six phasors, then four ratios, 2 + 12 + 4
// = 18.
constexpr std::array<std::string_view, 18> kColumns = {
    "time_s",          "group",        "a_magnitude",  "a_angle_deg",
    "b_magnitude",     "b_angle_deg",  "c_magnitude",  "c_angle_deg",
    "i0_magnitude",    "i0_angle_deg", "i1_magnitude", "i1_angle_deg",
    "i2_magnitude",    "i2_angle_deg", "unbalance",    "unbalance_percent",
    "iec_vuf_percent", "i0_i1_percent"};

// Group names come from channel names; quoted where they would break a row.
void appendCsvText(std::string& out, std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += text;
        return;
    }
    out += '"';
    for (const char c : text) {
        // A quote inside a quoted field is doubled, so A"1 comes out as "A""1".
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
}

// An empty ratio is written as a word, which sets it apart from the blank fields of a gap.
void appendRatio(std::string& out, const std::optional<double>& ratio, double scale, int decimals) {
    if (ratio) {
        out += formatDecimal(static_cast<long double>(*ratio) * scale, decimals);
    } else {
        out += "Invalid";
    }
}

}  // namespace

std::string windowCsvHeader() {
    std::string header;
    for (const std::string_view column : kColumns) {
        header += column;
        header += ',';
    }
    // Overwrites the comma left after the last name.
    header.back() = '\n';
    return header;
}

void appendWindowCsvRow(std::string& out, const GroupWindow& window,
                        const std::vector<ChannelGroup>& groups, int decimals) {
    out += formatDecimal(window.seconds, kTimeDecimals);
    out += ',';
    appendCsvText(out, window.group < groups.size() ? groups[window.group].name : "");
    if (!window.values) {
        // Two fields are out already, and each of the other 16 is empty and led by its comma, so a
        // gap's row has as many fields as the header.
        out.append(kColumns.size() - 2, ',');
        out += '\n';
        return;
    }
    const WindowValues& v = *window.values;
    const SequenceComponents& c = v.components;
    for (const Phasor& p :
         {v.phases[0], v.phases[1], v.phases[2], c.zero, c.positive, c.negative}) {
        out += ',';
        out += formatDecimal(p.magnitude, decimals);
        out += ',';
        out += formatDecimal(p.angleDegrees, decimals);
    }
    out += ',';
    appendRatio(out, v.unbalance, 1.0, decimals);
    out += ',';
    // The same ratio again in percent: 0.025 gives 0.025 above and 2.5 here.
    appendRatio(out, v.unbalance, 100.0, decimals);
    out += ',';
    appendRatio(out, v.voltageUnbalance, 100.0, decimals);
    out += ',';
    appendRatio(out, v.zeroToPositive, 100.0, decimals);
    out += '\n';
}

}  // namespace trivane::recording
