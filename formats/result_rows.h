// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sequence_components.h"
#include "formats/result_fields.h"

// Result rows as files and terminals take them: CSV, JSON Lines or an aligned
// text table. Whatever feeds the rows (a batch of sets, a record's windows)
// puts its own columns in front of the same result fields.

namespace trivane {

enum class RowFormat { Text, Csv, Json };

/// A field written before the results (the input line, a carried input field,
/// the leading phase, a window's time) or after them (a window's frequency).
struct LeadingColumn {
    std::string name;
    /// Written bare in JSON rather than as a string; an empty value is null.
    bool numeric = false;
};

/// What every row of one output holds besides the results.
struct RowLayout {
    int decimals = 2;
    std::vector<LeadingColumn> leading;
    PhaseRotation rotation = PhaseRotation::ABC;
    /// What the angles are measured from, as the text table's caption says it.
    std::string reference = "phase A the reference";
    /// Fields after the rotation (after the results in the text table).
    std::vector<LeadingColumn> trailing = {};
};

/// "A-B-C" or "A-C-B".
std::string_view rotationName(PhaseRotation rotation);

/// Writes result rows one after another into a caller's buffer, in one of the
/// row formats, each number with `decimals` places, rounded once from its
/// exact value, and always a "." as the point; an empty ratio is "Invalid"
/// (null in JSON). CSV and JSON rows end with the rotation and then the
/// trailing fields; the text table states the rotation, and the reference,
/// above its heading.
class RowWriter {
public:
    using Cells = std::span<const std::string_view>;

    virtual ~RowWriter() = default;
    /// What goes before the first row: a header line, or nothing.
    virtual void appendHeader(std::string& out) const = 0;
    /// One row; `leading` holds one text per leading column, `trailing` one
    /// per trailing column (an empty one: empty in CSV, null in JSON, "-" in
    /// the text table).
    virtual void appendRow(std::string& out, Cells leading, const SetFigures& figures,
                           Cells trailing) const = 0;
    /// A row whose ratios mean nothing, of a group without signal: the
    /// ratios are kNoSignalText in CSV and the text table, null in JSON.
    virtual void appendNoSignalRow(std::string& out, Cells leading, const SetFigures& figures,
                                   Cells trailing) const = 0;
    /// A row without results (a gap in a record): every result empty in CSV,
    /// null in JSON, "-" in the text table.
    virtual void appendEmptyRow(std::string& out, Cells leading, Cells trailing) const = 0;

    /// The same, for a layout without trailing columns.
    void appendRow(std::string& out, Cells leading, const SetFigures& figures) const {
        appendRow(out, leading, figures, {});
    }
};

std::unique_ptr<RowWriter> makeRowWriter(RowFormat format, RowLayout layout);

}  // namespace trivane
