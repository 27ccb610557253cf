// SPDX-License-Identifier: GPL-3.0-or-later
// The cells of a batch row or a paste: what each layout reads, and the one
// account of what stopped it, which both front ends put in their own words.

#include "formats/phasor_cells.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using trivane::CellLayout;
using trivane::CellProblem;
using Kind = CellProblem::Kind;

// Feeds lists of text cells to the phasor reader in each of its layouts and checks either the
// three phases that come out or the full account of the cell that stopped it. Each row of the
// table takes one of these two paths, chosen by whether it carries an expected problem. A problem
// is compared by kind, cell, phase and wording, so a change to any message text shows up here.
struct Expected {
    Kind kind;
    std::size_t cell;
    // Both indexes count from zero. With two cells to a phase, cell 5 belongs to phase 2; with
    // whole phasors the two indexes are equal, as in cell 1, phase 1.
    std::size_t phase;
    std::string text;
};

struct CellsCase {
    std::string name;
    // Six cells for the polar and rectangular layouts, two per phase in the order A, B, C, or
    // three for whole phasors. The views do not own their text; the rows below use string
    // literals, which outlive the tests.
    std::vector<std::string_view> cells;
    CellLayout layout;
    bool decimalComma;
    std::array<trivane::Phasor, 3> phases;  // when no problem is expected
    std::optional<Expected> problem;
};

void PrintTo(const CellsCase& c, std::ostream* os) {
    *os << c.name;
}

class PhasorCells : public ::testing::TestWithParam<CellsCase> {};

TEST_P(PhasorCells, GiveThreePhasesOrSayWhichCellStoppedThem) {
    const CellsCase& tc = GetParam();
    const trivane::CellsRead read =
        trivane::readPhasorCells(tc.cells, tc.layout, {.decimalComma = tc.decimalComma});
    // A row that expects a problem leaves its phases empty, so the branch returns before they
    // would be compared.
    if (tc.problem) {
        ASSERT_TRUE(read.problem.has_value());
        EXPECT_EQ(read.problem->kind, tc.problem->kind);
        EXPECT_EQ(read.problem->cell, tc.problem->cell);
        EXPECT_EQ(read.problem->phase, tc.problem->phase);
        EXPECT_EQ(read.problem->text, tc.problem->text);
        return;
    }
    // The streamed text is evaluated only when the assertion fails, which is just when there is a
    // problem to dereference.
    ASSERT_FALSE(read.problem.has_value()) << read.problem->text;
    for (std::size_t i = 0; i < 3; ++i) {
        // Magnitude and angle are compared as read, with no normalising: the cells -5 and 30 must
        // stay -5 at 30°, not become 5 at -150°. The small tolerance leaves room for the
        // conversion of rectangular pairs, such as 3 and 4 to 5 at 53.13°.
        EXPECT_NEAR(read.phases[i].magnitude, tc.phases[i].magnitude, 1e-12) << i;
        EXPECT_NEAR(read.phases[i].angleDegrees, tc.phases[i].angleDegrees, 1e-12) << i;
    }
}

// Blanks around a number are accepted, but a cell of blanks alone is unread, not empty. In the
// overflow row both parts are finite, yet the magnitude is 1.5e308·√2, about 2.12e308, above the
// largest double of about 1.80e308; the problem then names the first cell of the pair.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PhasorCells,
    ::testing::Values(
        CellsCase{"polar_with_blanks_and_a_negative_magnitude",
                  {" 10", "0 ", "\t-5", "30", "2", "-120"},
                  CellLayout::Polar,
                  false,
                  {{{10, 0}, {-5, 30}, {2, -120}}},
                  std::nullopt},
        CellsCase{"polar_decimal_comma",
                  {"1,5", "0", "2", "-120,25", "3", "120"},
                  CellLayout::Polar,
                  true,
                  {{{1.5, 0}, {2, -120.25}, {3, 120}}},
                  std::nullopt},
        CellsCase{"rectangular_pairs",
                  {"3", "4", "0", "-2", "-1", "0"},
                  CellLayout::Rectangular,
                  false,
                  {{{5, 53.13010235415598}, {2, -90}, {1, 180}}},
                  std::nullopt},
        CellsCase{"whole_phasors_in_any_form",
                  {"10@0", " 10\u2220-120 ", "j5"},
                  CellLayout::Phasors,
                  false,
                  {{{10, 0}, {10, -120}, {5, 90}}},
                  std::nullopt},
        CellsCase{"empty_cell",
                  {"10", "0", "", "-120", "5", "120"},
                  CellLayout::Polar,
                  false,
                  {},
                  Expected{Kind::Empty, 2, 1, ""}},
        CellsCase{"blanks_only_are_no_number_and_are_quoted_as_given",
                  {"10", "0", "10", "-120", "5", "  "},
                  CellLayout::Polar,
                  false,
                  {},
                  Expected{Kind::Unread, 5, 2, "\"  \" is not a number"}},
        CellsCase{"not_finite",
                  {"nan", "0", "10", "-120", "5", "120"},
                  CellLayout::Polar,
                  false,
                  {},
                  Expected{Kind::Unread, 0, 0, "\"nan\" is not finite"}},
        CellsCase{"comma_without_decimal_comma",
                  {"10", "0", "10", "-120", "1,5", "120"},
                  CellLayout::Polar,
                  false,
                  {},
                  Expected{Kind::Unread, 4, 2, "\"1,5\" is not a number"}},
        CellsCase{"rectangular_pair_beyond_range",
                  {"1", "0", "1.5e308", "1.5e308", "1", "0"},
                  CellLayout::Rectangular,
                  false,
                  {},
                  Expected{Kind::Overflow, 2, 1, "the magnitude is out of range"}},
        CellsCase{"bad_phasor",
                  {"10@0", "10@east", "5@120"},
                  CellLayout::Phasors,
                  false,
                  {},
                  Expected{Kind::Unread, 1, 1,
                           "\"10@east\" is not a phasor: the angle \"east\" is not a number"}}),
    [](const auto& row) { return row.param.name; });

}  // namespace
