// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/aligned_table.h"

#include <gtest/gtest.h>

namespace {

// Names from records come in any script: a column is as wide as its widest
// cell in characters, so "Iä" lines up with "IA" on a terminal.
TEST(AlignedTable, PadsByCharactersNotBytes) {
    trivane::AlignedTable table;
    table.addRow({"IA", "1.00"});
    table.addRow({"I\xC3\xA4", "10.00"});
    table.addRow({"I\xE2\x82\x80", ""});
    std::string out;
    table.appendTo(out, "  ");
    EXPECT_EQ(out,
              "  IA    1.00\n"
              "  I\xC3\xA4   10.00\n"
              "  I\xE2\x82\x80\n");
}

}  // namespace
