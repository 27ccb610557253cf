// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/result_rows.h"

// Rows of named figures, any of which may be unknown, as the spectrum and
// power rows are: a header line (CSV and the text table), then one line per
// row; an unknown figure is empty in CSV, null in JSON and "-" in the text
// table. Numbers are written as the result rows write them (rounded once
// from the exact value, "." as the point).

namespace trivane {

struct FigureColumn {
    std::string name;
    /// A text cell (a channel's name, a unit) rather than a number.
    bool text = false;
    /// Places of the column's numbers; below 0, the rows' own.
    int decimals = -1;
    /// The figure is a ratio shown as its percentage.
    bool percent = false;
};

/// One cell of a row: a number, or where the column is text, the text.
struct FigureCell {
    std::optional<double> number;
    std::string_view text;
};

class FigureRows {
public:
    FigureRows(RowFormat format, std::vector<FigureColumn> columns, int decimals);

    const std::vector<FigureColumn>& columns() const { return columns_; }

    /// What goes before the first row: a header line, or nothing (JSON).
    void appendHeader(std::string& out) const;
    /// One row; `cells` holds one cell per column.
    void appendRow(std::string& out, std::span<const FigureCell> cells) const;

private:
    RowFormat format_;
    std::vector<FigureColumn> columns_;
    int decimals_;
    std::vector<std::size_t> widths_;  ///< of the text table's columns
    std::vector<std::string> keys_;    ///< each JSON member's name and what goes before it
};

}  // namespace trivane
