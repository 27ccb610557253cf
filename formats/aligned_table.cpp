// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/aligned_table.h"

#include <algorithm>

namespace trivane {
namespace {

// Columns a cell takes on a terminal: its UTF-8 characters, not its bytes.
std::size_t columnsOf(std::string_view text) {
    // Bytes of the form 10xxxxxx continue a character, so counting the others counts characters:
    // "5°" is three bytes but two columns.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

}  // namespace

void AlignedTable::appendTo(std::string& out, std::string_view indent) const {
    std::vector<std::size_t> widths;
    for (const auto& row : rows_) {
        // Rows may differ in length; the list only grows, and a new column starts at width 0.
        widths.resize(std::max(widths.size(), row.size()));
        for (std::size_t i = 0; i < row.size(); ++i) {
            widths[i] = std::max(widths[i], columnsOf(row[i]));
        }
    }
    for (const auto& row : rows_) {
        std::string line(indent);
        for (std::size_t i = 0; i < row.size(); ++i) {
            // Cannot wrap below zero, as the first pass took the maximum over these same cells.
            const std::size_t padding = widths[i] - columnsOf(row[i]);
            if (i == 0) {
                line += row[i];
                line.append(padding, ' ');
            } else {
                line.append(padding + 3, ' ');
                line += row[i];
            }
        }
        // In a line of blanks only, npos + 1 wraps to 0 and the whole line goes, indent included.
        line.erase(line.find_last_not_of(' ') + 1);
        out += line;
        out += '\n';
    }
}

}  // namespace trivane
