// SPDX-License-Identifier: GPL-3.0-or-later

#include "tools/cli/input.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using trivane::cli::BatchLine;
using trivane::cli::BatchLineParser;
using Kind = BatchLine::Kind;

// Feeds lines of text to a BatchLineParser and checks whether the last one is skipped, taken for a
// header, rejected with a reason or read as a set of six numbers. The parser carries state from
// line to line, so the earlier lines of a case prepare the ground for the last. A second test
// checks that the numbers land in the right phases.
struct LineCase {
    std::string name;
    std::vector<std::string> lines;  // fed in order; the last one is checked
    Kind kind;
    std::string problem;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class BatchLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(BatchLines, AreClassifiedWithTheirReason) {
    const LineCase& tc = GetParam();
    BatchLineParser parser;
    BatchLine last;
    for (const std::string& line : tc.lines) {
        // One parser takes all lines of a case: a text row after a comment and a blank is still a
        // header, but the same row after a header is bad.
        last = parser.parse(line);
    }
    EXPECT_EQ(last.kind, tc.kind);
    // Compared for accepted lines too, where it must be empty.
    EXPECT_EQ(last.problem, tc.problem);
}

// The field count is judged before the contents: a trailing comma is reported as 7 fields, not as
// an empty one, and a semicolon row counts as a single field. 1e400 is beyond a double and so out
// of range, while -inf is readable but not finite.
INSTANTIATE_TEST_SUITE_P(
    Lines, BatchLines,
    ::testing::Values(
        LineCase{"Blank", {" \t "}, Kind::Skipped, ""},
        LineCase{"Comment", {"  # magA,angA"}, Kind::Skipped, ""},
        LineCase{"Header", {"magA,angA,magB,angB,magC,angC"}, Kind::Header, ""},
        LineCase{
            "HeaderAfterCommentAndBlank", {"# export", "", "\"A\",\"phi A\""}, Kind::Header, ""},
        LineCase{"SecondTextRowIsNoHeader",
                 {"magA,angA,magB,angB,magC,angC", "magA,angA,magB,angB,magC,angC"},
                 Kind::Bad,
                 "field 1 (magA): \"magA\" is not a number"},
        LineCase{"FirstRowWithOneNumberIsNoHeader",
                 {"1,x,1,0,1,0"},
                 Kind::Bad,
                 "field 2 (angA): \"x\" is not a number"},
        LineCase{"SixNumbersWithBlanks", {" 10 , 0,10,-120 ,+5, 1.2e2 "}, Kind::Set, ""},
        LineCase{"TooFewFields",
                 {"1,2,3"},
                 Kind::Bad,
                 "expected 6 fields (magA,angA,magB,angB,magC,angC), found 3"},
        LineCase{"TrailingComma",
                 {"1,2,3,4,5,6,"},
                 Kind::Bad,
                 "expected 6 fields (magA,angA,magB,angB,magC,angC), found 7"},
        LineCase{"EmptyField", {"1,2,,4,5,6"}, Kind::Bad, "field 3 (magB) is empty"},
        LineCase{
            "NotFinite", {"1,2,3,4,5,-inf"}, Kind::Bad, "field 6 (angC): \"-inf\" is not finite"},
        LineCase{"OutOfRange",
                 {"1,2,3,4,1e400,6"},
                 Kind::Bad,
                 "field 5 (magC): \"1e400\" is out of range"},
        LineCase{"SemicolonSeparated",
                 {"magA,angA,magB,angB,magC,angC", "10;0;10;-120;5;120"},
                 Kind::Bad,
                 "expected 6 fields (magA,angA,magB,angB,magC,angC), found 1"}),
    [](const auto& info) { return info.param.name; });

TEST(BatchLines, KeepTheSixNumbersAsPhasesAToC) {
    BatchLineParser parser;
    const BatchLine line = parser.parse("10,0,10,-120,5,120");
    // Stops here on any other kind, because the phases are only worth checking for a set.
    ASSERT_EQ(line.kind, Kind::Set);
    EXPECT_EQ(line.phases[0], (trivane::Phasor{10, 0}));
    EXPECT_EQ(line.phases[1], (trivane::Phasor{10, -120}));
    EXPECT_EQ(line.phases[2], (trivane::Phasor{5, 120}));
}

}  // namespace
