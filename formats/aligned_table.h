// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The text reports' tables: the set report's and the record summary's.

namespace trivane {

/// Rows of cells printed with every column as wide as its widest cell, in
/// terminal columns (UTF-8 characters, not bytes); the first column is
/// aligned left, the others right, three spaces apart.
class AlignedTable {
public:
    void addRow(std::vector<std::string> cells) { rows_.push_back(std::move(cells)); }

    /// Each row as a line that starts with `indent`, trailing blanks cut.
    void appendTo(std::string& out, std::string_view indent) const;

private:
    std::vector<std::vector<std::string>> rows_;
};

}  // namespace trivane
