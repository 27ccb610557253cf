// SPDX-License-Identifier: GPL-3.0-or-later
// Batches as real exports bring them: headers, quotes, other delimiters,
// columns in other places, decimal commas, re/im pairs, many bad lines, and
// more than one thread.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/captured_run.h"

namespace {

using trivane::cli::test::linesOf;

using trivane::RowFormat;
using trivane::cli::ExitCode;
using trivane::cli::RunOptions;
using trivane::cli::test::captureBatch;

// The "line" field of every CSV row after the header.
std::vector<std::string> rowLines(const std::string& csv) {
    std::vector<std::string> numbers;
    const auto lines = linesOf(csv);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        numbers.push_back(lines[i].substr(0, lines[i].find(',')));
    }
    return numbers;
}

struct HeaderCase {
    std::string name;
    std::string input;
    std::vector<std::string> rows;  // input line numbers that gave a row
    std::string errors;
};

void PrintTo(const HeaderCase& c, std::ostream* os) {
    *os << c.name;
}

class FirstLines : public ::testing::TestWithParam<HeaderCase> {};

// Nothing is lost: every line gives a row, is named as bad, or is named as
// the header it was taken for.
TEST_P(FirstLines, AreReadOrNamedNeverDropped) {
    const HeaderCase& tc = GetParam();
    const auto run = captureBatch(tc.input, {RowFormat::Csv});
    EXPECT_EQ(rowLines(run.out), tc.rows);
    EXPECT_EQ(run.err, tc.errors);
}

const std::string kSet = "10,0,10,-120,5,120\n";

INSTANTIATE_TEST_SUITE_P(
    Headers, FirstLines,
    ::testing::Values(
        HeaderCase{"QuotedFirstDataRow",
                   "\"10\",\"0\",\"10\",\"-120\",\"5\",\"120\"\n" + kSet,
                   {"1", "2"},
                   ""},
        HeaderCase{"SemicolonFirstRow", "10;0;10;-120;5;120\n10;0;10;-120;5;120\n", {"1", "2"}, ""},
        HeaderCase{"TabFirstRow", "10\t0\t10\t-120\t5\t120\n", {"1"}, ""},
        HeaderCase{
            "Header", "magA,angA,magB,angB,magC,angC\n" + kSet, {"2"}, "line 1: header skipped\n"},
        HeaderCase{"QuotedSemicolonHeader",
                   "\"magA\";\"angA\";\"magB\";\"angB\";\"magC\";\"angC\"\n10;0;10;-120;5;120\n",
                   {"2"},
                   "line 1: header skipped\n"},
        HeaderCase{"HeaderAfterCommentAndBlank",
                   "# export\n\nmagA,angA,magB,angB,magC,angC\n" + kSet,
                   {"4"},
                   "line 3: header skipped\n"},
        HeaderCase{"TextLineWithOtherFieldCountIsBad",
                   "oops\n" + kSet,
                   {"2"},
                   "line 1: expected 6 fields (magA,angA,magB,angB,magC,angC), found 1\n"
                   "1 of 2 lines skipped\n"},
        HeaderCase{"HeaderWithNothingAfterItIsBad",
                   "magA,angA,magB,angB,magC,angC\n",
                   {},
                   "line 1: field 1 (magA): \"magA\" is not a number\n1 of 1 lines skipped\n"},
        HeaderCase{"SecondTextRowIsNoHeader",
                   "magA,angA,magB,angB,magC,angC\nmagA,angA,magB,angB,magC,angC\n" + kSet,
                   {"3"},
                   "line 1: header skipped\n"
                   "line 2: field 1 (magA): \"magA\" is not a number\n1 of 2 lines skipped\n"},
        HeaderCase{"ThreePhasorFields",
                   "10\u22200,10\u2220\u2212120\u00B0,5<120\n10@0,12+j0,-3-j4\n",
                   {"1", "2"},
                   ""},
        HeaderCase{"HeaderOverPhasorFields",
                   "A,B,C\n10\u22200,10\u2220-120,5\u2220120\n",
                   {"2"},
                   "line 1: header skipped\n"},
        HeaderCase{"BadPhasorField",
                   "10\u22200,10\u2220x,5\u2220120\n",
                   {},
                   "line 1: field 2 (phase B): \"10\u2220x\" is not a phasor: the angle \"x\" is "
                   "not a number\n1 of 1 lines skipped\n"},
        // Two stray quotes join the lines between them into one record: it
        // is named by all its lines, and every line is counted.
        HeaderCase{
            "StrayQuotesJoinLines",
            kSet + "10,\"0,10,-120,5,120\n" + kSet + kSet + kSet + "10,0\",10,-120,5,120\n" + kSet,
            {"1", "7"},
            "lines 2\u20136: field 2 (angA): \"0,10,-120,5,120\\x0A10,0,10,-120,5,120\\x0A10,"
            "0,...\" is not a number\n5 of 7 lines skipped\n"},
        HeaderCase{
            "LinesEndingInCrAlone", "10,0,10,-120,5,120\r10,0,10,-120,5,120\r", {"1", "2"}, ""},
        HeaderCase{"QuotedFieldsHoldDelimitersAndQuotes",
                   "\"10\" , \"0\",\"1e1\",\"-120\",\" 5 \",120\n\"10,5\",0,10,-120,5,120\n",
                   {"1"},
                   "line 2: field 1 (magA): \"10,5\" is not a number\n1 of 2 lines skipped\n"}),
    [](const auto& row) { return row.param.name; });

// One small export as meters write them: a timestamp, a meter ID, six values
// and a comment, in three dialects that must all give the same rows.
struct ExportCase {
    std::string name;
    std::string input;
    trivane::cli::BatchSettings settings;
};

void PrintTo(const ExportCase& c, std::ostream* os) {
    *os << c.name;
}

class Exports : public ::testing::TestWithParam<ExportCase> {};

// 10@0, 10@-120, 5@120, then a balanced set. By hand: I0 = I2 = 5/3 at
// ∓60°, I1 = 25/3; |A−B| = 10√3 and |B−C| = |C−A| = 5√7, mean 14.5955, so
// LVUR = (17.3205 − 14.5955) / 14.5955 = 18.69 %; PVUR = (10 − 8.333) / 8.333
// = 20 % … the largest deviation is 8.333 − 5 = 3.333, 40.00 %.
const std::string kCsvHeader =
    "line,Timestamp,Meter,Comment,i0_magnitude,i0_angle_deg,i1_magnitude,i1_angle_deg,"
    "i2_magnitude,i2_angle_deg,unbalance,unbalance_percent,iec_vuf_percent,i0_i1_percent,"
    "nema_lvur_percent,ieee_pvur_percent,3i0_magnitude,3i0_angle_deg,3i2_magnitude,"
    "3i2_angle_deg,rotation";
const std::string kFirstRow =
    "2,2026-03-01 10:00:00,M-17,\"feeder 3; after \"\"switching\"\"\",1.67,-60.00,8.33,0.00,1.67,"
    "60.00,0.20,20.00,20.00,20.00,18.69,40.00,5.00,-60.00,5.00,60.00,abc";
const std::string kSecondRow =
    "3,2026-03-01 10:00:10,M-18,,0.00,0.00,10.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,"
    "0.00,0.00,0.00,0.00,abc";

TEST_P(Exports, GiveTheSameRowsInCsvAndJson) {
    const ExportCase& tc = GetParam();
    RunOptions options{RowFormat::Csv};
    options.batch = tc.settings;
    const auto csv = captureBatch(tc.input, options);
    EXPECT_EQ(csv.code, ExitCode::Ok) << csv.err;
    EXPECT_EQ(linesOf(csv.out), (std::vector<std::string>{kCsvHeader, kFirstRow, kSecondRow}));

    options.format = RowFormat::Json;
    const auto json = captureBatch(tc.input, options);
    const auto rows = linesOf(json.out);
    ASSERT_EQ(rows.size(), 2U) << json.err;
    const auto first = nlohmann::json::parse(rows[0]);
    EXPECT_EQ(first.at("line"), 2);
    EXPECT_EQ(first.at("Timestamp"), "2026-03-01 10:00:00");
    EXPECT_EQ(first.at("Meter"), "M-17");
    EXPECT_EQ(first.at("Comment"), "feeder 3; after \"switching\"");
    EXPECT_EQ(first.at("i1_magnitude"), 8.33);
    EXPECT_EQ(first.at("nema_lvur_percent"), 18.69);
    EXPECT_EQ(first.at("3i2_angle_deg"), 60.0);
    EXPECT_EQ(first.at("rotation"), "abc");
    EXPECT_EQ(nlohmann::json::parse(rows[1]).at("iec_vuf_percent"), 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Dialects, Exports,
    ::testing::Values(
        ExportCase{"SemicolonsDecimalCommasColumnsByName",
                   "Timestamp;Meter;Ia;PhiA;Ib;PhiB;Ic;PhiC;Comment\n"
                   "2026-03-01 10:00:00;M-17;10,0;0;10,0;-120,0;5,0;120;\"feeder 3; after "
                   "\"\"switching\"\"\"\n"
                   "2026-03-01 10:00:10;M-18;10;0;10;-120;10;120;\n",
                   {{"Ia", "PhiA", "Ib", "PhiB", "Ic", "PhiC"},
                    {"Timestamp", "Meter", "Comment"},
                    std::nullopt,
                    true,
                    false}},
        ExportCase{"TabsAndColumnsByNumberNamedLikeTheHeaderIgnoringCase",
                   "Timestamp\tMeter\tIA\tPHIA\tIB\tPHIB\tIC\tPHIC\tComment\r\n"
                   "2026-03-01 10:00:00\tM-17\t10\t0\t10\t-120\t5\t120\t"
                   "\"feeder 3; after \"\"switching\"\"\"\r\n"
                   "2026-03-01 10:00:10\tM-18\t10\t0\t10\t-120\t10\t120\t\r\n",
                   {{"3", "4", "5", "6", "7", "8"}, {"timestamp", "2", "9"}, '\t', false, false}},
        ExportCase{"CommasAndRectangularPairs",
                   "Timestamp,Meter,ReA,ImA,ReB,ImB,ReC,ImC,Comment\n"
                   "2026-03-01 10:00:00,M-17,10,0,-5,-8.660254037844386,-2.5,4.330127018922193,"
                   "\"feeder 3; after \"\"switching\"\"\"\n"
                   "2026-03-01 10:00:10,M-18,10,0,-5,-8.660254037844386,-5,8.660254037844386,\n",
                   {{"3", "4", "5", "6", "7", "8"}, {"1", "2", "9"}, ',', false, true}},
        ExportCase{
            "PhasorFieldsInTheirOwnNotation",
            "Timestamp;Meter;A;B;C;Comment\n"
            "2026-03-01 10:00:00;M-17;10\u22200;10\u2220\u2212120\u00B0;5<120;"
            "\"feeder 3; after \"\"switching\"\"\"\n"
            "2026-03-01 10:00:10;M-18;10@0;-5-j8.660254037844386;10\u2220120;\n",
            {{"A", "B", "C"}, {"Timestamp", "Meter", "Comment"}, std::nullopt, false, false}}),
    [](const auto& row) { return row.param.name; });

// An export in Latin-1 (as older meters write it) carries its text into
// JSON, which must be UTF-8.
TEST(Exports, KeepLatin1FieldsAsUtf8InJson) {
    RunOptions options{RowFormat::Json};
    options.batch.columns = {"2", "3", "4", "5", "6", "7"};
    options.batch.keep = {"Ort"};
    const auto run = captureBatch(
        "Ort,magA,angA,magB,angB,magC,angC\nStra\xDF"
        "e,10,0,10,-120,5,120\n",
        options);
    const auto rows = linesOf(run.out);
    ASSERT_EQ(rows.size(), 1U) << run.err;
    EXPECT_EQ(nlohmann::json::parse(rows[0]).at("Ort"), "Stra\u00DFe");
}

TEST(Exports, NameAColumnTheHeaderLacks) {
    RunOptions options{RowFormat::Csv};
    options.batch.columns = {"Ia", "PhiA", "Ib", "PhiB", "Ic", "Phi C"};
    const auto run = captureBatch("Ia,PhiA,Ib,PhiB,Ic,PhiC\n10,0,10,-120,5,120\n", options);
    EXPECT_EQ(run.code, ExitCode::Usage);
    EXPECT_EQ(run.err, "trivane-cli: --columns: the header has no column \"Phi C\"\n");
}

TEST(Rotation, SwapsI1AndI2OfABalancedAcbSet) {
    // B leads A by 120°: the set turns A-C-B.
    const std::array<trivane::Phasor, 3> acb{{{10, 0}, {10, 120}, {10, -120}}};
    RunOptions options{RowFormat::Json};
    const auto abc = nlohmann::json::parse(trivane::cli::test::captureSingle(acb, options).out);
    EXPECT_EQ(abc.at("i1_magnitude"), 0.0);
    EXPECT_EQ(abc.at("i2_magnitude"), 10.0);
    EXPECT_EQ(abc.at("rotation"), "abc");
    options.rules.rotation = trivane::PhaseRotation::ACB;
    const auto swapped = nlohmann::json::parse(trivane::cli::test::captureSingle(acb, options).out);
    EXPECT_EQ(swapped.at("i1_magnitude"), 10.0);
    EXPECT_EQ(swapped.at("i2_magnitude"), 0.0);
    EXPECT_EQ(swapped.at("rotation"), "acb");
    EXPECT_EQ(swapped.at("3i2_magnitude"), 0.0);
}

// The good set on line `i` of a scattered batch.
std::array<trivane::Phasor, 3> scatteredSet(int i) {
    return {{{i % 5000 + 0.25, static_cast<double>(i % 720 - 360)},
             {7.0, static_cast<double>(-(i % 130))},
             {9.5, 120.0}}};
}

// Good and bad lines mixed through a file several chunks long.
std::string scatteredBatch(int lines, int badEvery) {
    std::string input = "magA,angA,magB,angB,magC,angC\n";
    for (int i = 2; i <= lines; ++i) {
        if (i % badEvery == 0) {
            input += i % 2 == 0 ? "1,2,3\n" : "1e308,0,1e308,0,1e308,0\n";
        } else {
            input += std::to_string(i % 5000) + ".25," + std::to_string(i % 720 - 360) + ",7,-" +
                     std::to_string(i % 130) + ",9.5,120\n";
        }
    }
    return input;
}

// The buffers of a chunk are used again for later lines: nothing of the lines
// they held before may show in a later row, and no row may go missing.
TEST(Jobs, ChunksUsedAgainGiveEveryRowAsItsSetAlone) {
    constexpr int kLines = 90000;  // several times what the workers hold at once
    constexpr int kBadEvery = 997;
    RunOptions options{RowFormat::Csv, 6};
    options.jobs = 1;
    const auto batch = captureBatch(scatteredBatch(kLines, kBadEvery), options);
    const auto rows = linesOf(batch.out);
    ASSERT_FALSE(rows.empty());
    std::size_t row = 1;
    for (int line = 2; line <= kLines; ++line) {
        if (line % kBadEvery == 0) {
            continue;
        }
        ASSERT_LT(row, rows.size()) << "no row for line " << line;
        // Every row's line number; the figures of every ninth, which take
        // longer to form one by one.
        if (line % 9 != 0) {
            EXPECT_EQ(rows[row].substr(0, rows[row].find(',')), std::to_string(line));
        } else {
            const auto alone =
                linesOf(trivane::cli::test::captureSingle(scatteredSet(line), options).out);
            ASSERT_EQ(alone.size(), 2U);
            EXPECT_EQ(rows[row], std::to_string(line) + "," + alone[1]) << "line " << line;
        }
        ++row;
    }
    EXPECT_EQ(row, rows.size());
    // Each bad line counted once, however many chunks came before it.
    EXPECT_EQ(linesOf(batch.err).back(), "90 of 89999 lines skipped");
}

TEST(Jobs, TwoThreadsWriteWhatOneWrites) {
    const std::string input = scatteredBatch(40000, 997);
    RunOptions options{RowFormat::Csv, 6};
    options.jobs = 1;
    const auto one = captureBatch(input, options);
    options.jobs = 2;
    const auto two = captureBatch(input, options);
    EXPECT_EQ(one.code, ExitCode::SetsFailed);
    EXPECT_EQ(two.code, ExitCode::SetsFailed);
    EXPECT_EQ(linesOf(one.out).size(), 40000U - 40U);
    EXPECT_EQ(two.out, one.out);
    EXPECT_EQ(two.err, one.err);
}

TEST(Summary, NamesTwentyBadLinesAndCountsTheRest) {
    const auto run = captureBatch(scatteredBatch(100, 4), {RowFormat::Csv});
    const auto messages = linesOf(run.err);
    ASSERT_EQ(messages.size(), 22U);
    EXPECT_EQ(messages[0], "line 1: header skipped");
    EXPECT_EQ(messages[1], "line 4: expected 6 fields (magA,angA,magB,angB,magC,angC), found 3");
    EXPECT_EQ(messages[20], "line 80: expected 6 fields (magA,angA,magB,angB,magC,angC), found 3");
    EXPECT_EQ(messages[21], "25 of 99 lines skipped");
}

TEST(AsWindowBatch, SaysWhichPhaseLeadsInEveryRow) {
    RunOptions options{RowFormat::Json, 2, trivane::ReportReference::LikeWindow};
    const auto run = captureBatch("10,0,10,-120,5,120\n5,120,10,0,10,-120\n", options);
    const auto rows = linesOf(run.out);
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(nlohmann::json::parse(rows[0]).at("leading"), "A");
    EXPECT_EQ(nlohmann::json::parse(rows[1]).at("leading"), "B");
}

// A kept field goes to the terminal as the file wrote it, but for what could
// drive the terminal or hide itself: those bytes are shown as \xNN.
TEST(TextBatch, ShowsKeptFieldsWithoutTheirControls) {
    RunOptions options{RowFormat::Text};
    options.batch.columns = {"magA", "angA", "magB", "angB", "magC", "angC"};
    options.batch.keep = {"Meter"};
    const auto run = captureBatch(
        "Meter,magA,angA,magB,angB,magC,angC\n"
        "M\x1B[2J,10,0,10,-120,5,120\n"  // an escape sequence that clears the screen
        "Str\xF6m,10,0,10,-120,5,120\n"  // Latin-1: 0x9B would be an escape sequence
        "t\xE2\x80\xAE"
        "21,10,0,10,-120,5,120\n",  // reverses the digits after it
        options);
    EXPECT_EQ(run.code, ExitCode::Ok) << run.err;
    for (const char* shown : {"M\\x1B[2J", "Str\\xF6m", "t\\xE2\\x80\\xAE21"}) {
        EXPECT_NE(run.out.find(shown), std::string::npos) << shown << "\n" << run.out;
    }
    for (const char* hidden : {"\x1B", "\xF6", "\xE2\x80\xAE"}) {
        EXPECT_EQ(run.out.find(hidden), std::string::npos) << run.out;
    }
}

}  // namespace
