// SPDX-License-Identifier: GPL-3.0-or-later
// Pasted text as UTF-8: how it splits into values, how labels and the
// window's copied table put them in phase order, and where it is refused.
// The window's own paste tests hold the common cases and its messages.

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

// Labelled phases, the window's copied table, and the refusals that name
// what is wrong with them. Where the text cannot be put in order, `values`
// is its words as split without labels: the page counts them to tell a
// paste of all phases from one value typed into a box.

const std::string kWhatToPaste =
    "Copy three phasors (as 10@-120, 10\u2220-120 or 12+j24) or six numbers (magnitude and "
    "angle of phases A, B and C), separated by tabs, line breaks, semicolons or blanks.";

struct OrderRow {
    std::string name;
    std::string text;
    std::vector<std::string> values;
    std::string problem;  ///< empty: phases come out
};

void PrintTo(const OrderRow& row, std::ostream* os) {
    *os << row.name;
}

class PastedOrder : public ::testing::TestWithParam<OrderRow> {};

TEST_P(PastedOrder, PutsThePhasesInOrderOrSaysWhyNot) {
    const OrderRow& row = GetParam();
    const trivane::PastedPhasors pasted = trivane::readPastedPhasors(row.text, {});
    EXPECT_EQ(pasted.values, row.values);
    EXPECT_EQ(pasted.problem, row.problem);
    EXPECT_EQ(pasted.phases.has_value(), row.problem.empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    LabelsAndTables, PastedOrder,
    ::testing::Values(
        OrderRow{"words_without_numbers", "hello world foo", {"hello", "world", "foo"}, "No numbers were found on the clipboard. " + kWhatToPaste},
        OrderRow{"one_word", "abc", {"abc"}, "No numbers were found on the clipboard. " + kWhatToPaste},
        OrderRow{"one_number", "10", {"10"}, "The clipboard holds 1 number where six belong. " + kWhatToPaste},
        OrderRow{"one_phasor", "10@0", {"10@0"}, "The clipboard holds 1 value where three phasors belong. " + kWhatToPaste},
        OrderRow{"labelled_currents", "IA = 10\u22200, IB = 10\u2220\u2212120, IC = 5\u2220120", {"10\u22200", "10\u2220\u2212120", "5\u2220120"}, {}},
        OrderRow{"labelled_voltages_out_of_order", "Vc=5\u2220120\nVa=10\u22200\nVb=10\u2220-120", {"10\u22200", "10\u2220-120", "5\u2220120"}, {}},
        OrderRow{"labelled_numbers_under_a_heading", "Currents:\nIa: 10 0\nIb: 10 -120\nIc: 5 120", {"10", "0", "10", "-120", "5", "120"}, {}},
        OrderRow{"phase_words_underscores_bare_letters", "PHASE\u00A0b : 10@-120\ni_C=5@120\na= 10@0", {"10@0", "10@-120", "5@120"}, {}},
        OrderRow{"labels_naming_no_phase", "Vab = 10\u22200, Vbc = 10\u2220-120, Vca = 5\u2220120", {"Vab", "=", "10\u22200", "Vbc", "=", "10\u2220-120", "Vca", "=", "5\u2220120"}, "The label \"Vab\" names no phase: label them A, B and C (as IA, Vb or Phase C)."},
        OrderRow{"phase_labelled_twice", "IA = 10@0, IA = 10@-120, IC = 5@120", {"IA", "=", "10@0", "IA", "=", "10@-120", "IC", "=", "5@120"}, "Phase A is labelled twice."},
        OrderRow{"phase_left_unlabelled", "IA = 10@0, IB = 10@-120", {"IA", "=", "10@0", "IB", "=", "10@-120"}, "No value is labelled as phase C."},
        OrderRow{"value_before_the_labels", "10@0 IB = 10@-120 IC = 5@120", {"10@0", "IB", "=", "10@-120", "IC", "=", "5@120"}, "\"10@0\" stands before the first label: label every phase or none."},
        OrderRow{"copied_results_table", "\tMagnitude\tPhase (degrees)\r\nPhase A\t5.00\t120.00\r\nPhase B\t10.00\t0.00\r\nPhase C\t10.00\t-120.00\r\n"
                 "Zero Sequence (I0)\t1.67\t-60.00\r\nPositive Sequence (I1)\t8.33\t0.00\r\nNegative Sequence (I2)\t1.67\t60.00\r\n\r\n"
                 "\tRatio\tPercent\r\nUnbalance\t0.20\t20.00 %\r\nIEC factor |I2|/|I1|\t0.20\t20.00 %\r\n|I0|/|I1|\t0.20\t20.00 %\r\n",
                 {"5.00", "120.00", "10.00", "0.00", "10.00", "-120.00"}, {}},
        OrderRow{"table_with_a_phase_twice", "Phase A\t5.00\t120.00\nPhase A\t10.00\t0.00\nPhase C\t10.00\t-120.00\n", {"Phase", "A", "5.00", "120.00", "Phase", "A", "10.00", "0.00", "Phase", "C", "10.00", "-120.00"}, "Phase A has two rows."}),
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
