// SPDX-License-Identifier: GPL-3.0-or-later
// Pasted text as UTF-8: how it splits into values and where it is refused.
// The window's own paste tests hold the common cases and the messages; these
// rows are the ones that depend on reading UTF-8 rather than Qt's strings.

#include "formats/pasted_phasors.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct PasteRow {
    std::string name;
    std::string text;
    bool decimalComma;
    std::vector<std::string> values;
    bool read;  ///< whether phases come out
};

void PrintTo(const PasteRow& row, std::ostream* os) {
    *os << row.name;
}

class PastedText : public ::testing::TestWithParam<PasteRow> {};

TEST_P(PastedText, SplitsIntoTheValuesAndReadsThem) {
    const PasteRow& row = GetParam();
    const trivane::PastedPhasors pasted =
        trivane::readPastedPhasors(row.text, trivane::NumberSyntax{row.decimalComma});
    EXPECT_EQ(pasted.values, row.values);
    EXPECT_EQ(pasted.phases.has_value(), row.read) << pasted.problem;
    EXPECT_EQ(pasted.problem.empty(), row.read) << pasted.problem;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Utf8, PastedText,
    ::testing::Values(
        // A report's no-break spaces and a typeset thin space separate as blanks do.
        PasteRow{"no_break_spaces", "10\u00A00\u00A010\u2009-120\u202F5 120", false, {"10", "0", "10", "-120", "5", "120"}, true},
        // A typographic minus standing alone joins the parts of a rectangular phasor.
        PasteRow{"lone_typographic_minus", "3 \u2212 j4\t1@0\t1@120", false, {"3\u2212j4", "1@0", "1@120"}, true},
        // An angle sign of three bytes at a word's end joins the next word.
        PasteRow{"angle_sign_ends_word", "10\u2220 0;10\u2220 -120;5\u2220 120", false, {"10\u22200", "10\u2220-120", "5\u2220120"}, true},
        PasteRow{"decimal_comma_keeps_commas", "10,5 0 10 -120 5 120,5", true, {"10,5", "0", "10", "-120", "5", "120,5"}, true},
        // A byte that starts no UTF-8 character stays in its value, which is then no number.
        PasteRow{"stray_byte_kept", "10 0 1\xFF -120 5 120", false, {"10", "0", "1\xFF", "-120", "5", "120"}, false},
        PasteRow{"line_separator_is_a_blank", "10\u20280 10 -120 5 120", false, {"10", "0", "10", "-120", "5", "120"}, true},
        PasteRow{"only_wide_spaces", "\u3000\u00A0", false, {}, false}),
    [](const auto& row) { return row.param.name; });
// clang-format on

TEST(PastedText, CountsLengthAsTheClipboardDoes) {
    // 2048 characters outside the basic plane are 4096 UTF-16 units: not too long.
    std::string text;
    for (int i = 0; i < 2048; ++i) {
        text += "\U0001D7CE";  // a mathematical digit zero
    }
    const trivane::PastedPhasors atLimit = trivane::readPastedPhasors(text, {});
    EXPECT_EQ(atLimit.problem.find("characters"), std::string::npos) << atLimit.problem;

    text += "1";
    const trivane::PastedPhasors beyond = trivane::readPastedPhasors(text, {});
    EXPECT_EQ(beyond.problem.rfind("The clipboard holds 4097 characters, far more than three "
                                   "phasors take. ",
                                   0),
              0U)
        << beyond.problem;
}

}  // namespace
