// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/set_figures.h"

// The figures every front end reports for one set of three phasors, under the
// field names their rows use, and how one cell of a row is written. Batch rows
// and a record's window rows share them, so that a column means the same
// thing in every file the program writes.

namespace trivane {

/// The names of the result fields, in row order (CSV columns, JSON members).
inline constexpr std::array<std::string_view, 16> kResultKeys = {
    "i0_magnitude",    "i0_angle_deg",  "i1_magnitude",      "i1_angle_deg",
    "i2_magnitude",    "i2_angle_deg",  "unbalance",         "unbalance_percent",
    "iec_vuf_percent", "i0_i1_percent", "nema_lvur_percent", "ieee_pvur_percent",
    "3i0_magnitude",   "3i0_angle_deg", "3i2_magnitude",     "3i2_angle_deg"};

/// Headings of a text table, in the order of kResultKeys.
inline constexpr std::array<std::string_view, kResultKeys.size()> kResultLabels = {
    "I0",    "I0 deg",  "I1",     "I1 deg", "I2",  "I2 deg",  "unbalance", "unbal %",
    "VUF %", "I0/I1 %", "LVUR %", "PVUR %", "3I0", "3I0 deg", "3I2",       "3I2 deg"};

/// The field that ends every CSV and JSON row: the phase rotation.
inline constexpr std::string_view kRotationKey = "rotation";

/// The values of a row in the order of kResultKeys (percentages as percent);
/// an empty one is a ratio that cannot be formed.
using ResultValues = std::array<std::optional<long double>, kResultKeys.size()>;

ResultValues resultValuesOf(const SetFigures& figures);

/// "abc" or "acb", the rotation field's value.
std::string_view rotationKey(PhaseRotation rotation);

/// A number of a row: `decimals` places, rounded once from the exact value,
/// halves away from zero, "." as the point.
void appendResultNumber(std::string& out, long double value, int decimals);

/// `text` as one CSV field, quoted as RFC 4180 does where it would break the
/// row.
void appendCsvField(std::string& out, std::string_view text);

/// `text` as a JSON string, quotes included; text that is not UTF-8 is read
/// as Latin-1.
void appendJsonString(std::string& out, std::string_view text);

}  // namespace trivane
