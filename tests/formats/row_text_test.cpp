// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "formats/result_fields.h"

namespace {

using trivane::ResultValue;
using trivane::RowText;

// A row gathered aside must come out as the same bytes, in the same order, as
// its pieces appended one by one: across the buffer's refills, around a text
// longer than the buffer, and around the numbers that only the exact routine
// can write.
TEST(RowText, GivesTheBytesOfItsPiecesAppendedOneByOne) {
    std::mt19937_64 random(5);
    const std::string longText(3000, 'x');
    const ResultValue values[] = {{1248.0625, false}, {-133.4875, false}, {0.665612, true},
                                  {0.125, false},     {1e300, false},     {-0.004, false},
                                  {2e15, true},       {-0.0, true}};
    std::string gathered = "line,";
    std::string expected = gathered;
    RowText row(gathered);
    for (int piece = 0; piece < 5000; ++piece) {
        const int decimals = static_cast<int>(random() % 10);
        switch (random() % 4) {
            case 0:
            case 1: {
                const ResultValue& value = values[random() % std::size(values)];
                row.number(value, decimals);
                trivane::appendResultNumber(expected, value.shown(), decimals);
                break;
            }
            case 2:
                row.character(',');
                expected += ',';
                break;
            default: {
                const std::string_view text = random() % 50 == 0
                                                  ? std::string_view(longText)
                                                  : std::string_view("\"i0_magnitude\":");
                row.text(text);
                expected += text;
                break;
            }
        }
    }
    row.flush();
    EXPECT_EQ(gathered, expected);
}

TEST(RowText, WritesAFigureAndAPercentageAsTheirRowsShowThem) {
    std::string out;
    RowText row(out);
    row.number({0.665612, false}, 2);
    row.character(',');
    row.number({0.665612, true}, 2);
    row.character(',');
    row.number({-1e300, false}, 0);
    row.flush();
    EXPECT_EQ(out.substr(0, 11), "0.67,66.56,");
    EXPECT_EQ(out.substr(11, 2), "-1");
    EXPECT_EQ(out.size(), 11 + 302);
}

}  // namespace
