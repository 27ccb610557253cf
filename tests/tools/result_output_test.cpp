// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/set_report.h"
#include "tests/tools/captured_run.h"

namespace {

using trivane::cli::test::linesOf;

using trivane::Phasor;
using trivane::RowFormat;
using trivane::cli::ExitCode;
using Reference = trivane::ReportReference;
using trivane::cli::RunOptions;
using trivane::cli::test::captureBatch;
using trivane::cli::test::captureSingle;

// These tests run the calculation inside the test process and compare the captured text, CSV and
// JSON with fixed expected output. One worked example goes through all three formats, and
// parameterised cases then cover ratios that cannot be formed and the window's way of ordering the
// phases. Single sets go through captureSingle, and several lines at once go through captureBatch,
// which also brings line numbers and failed sets into play. Rows are picked apart by position, so
// a change to the CSV columns affects several tests.
const std::array<Phasor, 3> kWorkedExample = {{{10, 0}, {10, -120}, {5, 120}}};

// The figures can be checked by hand. The three phasors add up to 2.5 - j4.33, which is 5 at -60
// degrees, so 3I0 is 5.00 and I0 is 1.67. Turned into line, the phases give I1 = (10 + 10 + 5) / 3
// = 8.33. The mean magnitude is also 8.33 and phase C is 3.33 below it, hence a PVUR of 40 %.
TEST(WorkedExample, AsTextIsAnAlignedReportWithUnits) {
    const auto run = captureSingle(kWorkedExample, RunOptions{RowFormat::Text});
    EXPECT_EQ(run.code, ExitCode::Ok);
    EXPECT_EQ(run.out,
              "Inputs (phase A is the reference, rotation A-B-C)\n"
              "      Magnitude   Angle (deg)\n"
              "  A       10.00          0.00\n"
              "  B       10.00       -120.00\n"
              "  C        5.00        120.00\n"
              "\n"
              "Sequence components\n"
              "                                  Magnitude   Angle (deg)\n"
              "  I0  zero                             1.67        -60.00\n"
              "  I1  positive                         8.33          0.00\n"
              "  I2  negative                         1.67         60.00\n"
              "  3I0 relays' residual                 5.00        -60.00\n"
              "  3I2 relays' negative sequence        5.00         60.00\n"
              "\n"
              "Unbalance, min(|I1|,|I2|) / max(|I1|,|I2|)   0.20   20.00 %\n"
              "IEC voltage unbalance factor, |I2| / |I1|           20.00 %\n"
              "Zero-sequence ratio, |I0| / |I1|                    20.00 %\n"
              "NEMA line-voltage unbalance (LVUR)                  18.69 %\n"
              "IEEE phase-voltage unbalance (PVUR)                 40.00 %\n");
}

TEST(WorkedExample, AsCsvHasAHeaderAndOneRow) {
    const auto run = captureSingle(kWorkedExample, RunOptions{RowFormat::Csv});
    // Header and row are compared in full, so adding, renaming or moving a column fails here
    // first. The Ratios test relies on the first six columns being the magnitudes and angles of
    // I0, I1 and I2.
    EXPECT_EQ(run.out,
              "i0_magnitude,i0_angle_deg,i1_magnitude,i1_angle_deg,i2_magnitude,i2_angle_deg,"
              "unbalance,unbalance_percent,iec_vuf_percent,i0_i1_percent,nema_lvur_percent,"
              "ieee_pvur_percent,3i0_magnitude,3i0_angle_deg,3i2_magnitude,3i2_angle_deg,"
              "rotation\n"
              "1.67,-60.00,8.33,0.00,1.67,60.00,0.20,20.00,20.00,20.00,18.69,40.00,5.00,-60.00,"
              "5.00,60.00,abc\n");
}

TEST(WorkedExample, AsJsonParsesBackToTheShownValues) {
    const auto run = captureSingle(kWorkedExample, RunOptions{RowFormat::Json});
    const auto lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), 1U);
    // The values are the rounded ones, 1.67 and not 1.6666..., so JSON must carry the same digits
    // as the text report. They are numbers, not strings.
    const nlohmann::json expected = {
        {"i0_magnitude", 1.67},  {"i0_angle_deg", -60.0},      {"i1_magnitude", 8.33},
        {"i1_angle_deg", 0.0},   {"i2_magnitude", 1.67},       {"i2_angle_deg", 60.0},
        {"unbalance", 0.2},      {"unbalance_percent", 20.0},  {"iec_vuf_percent", 20.0},
        {"i0_i1_percent", 20.0}, {"nema_lvur_percent", 18.69}, {"ieee_pvur_percent", 40.0},
        {"3i0_magnitude", 5.0},  {"3i0_angle_deg", -60.0},     {"3i2_magnitude", 5.0},
        {"3i2_angle_deg", 60.0}, {"rotation", "abc"}};
    // Comparing whole objects ignores the order of the keys but fails on an extra or a missing
    // one.
    EXPECT_EQ(nlohmann::json::parse(lines[0]), expected);
}

TEST(WorkedExample, KeepsMoreDecimalsOnRequest) {
    // The second option is the number of decimals. It applies to ratios and percentages as well as
    // to magnitudes and angles: LVUR goes from 18.69 to 18.6932.
    const auto run = captureSingle(kWorkedExample, RunOptions{RowFormat::Csv, 4});
    EXPECT_EQ(linesOf(run.out).at(1),
              "1.6667,-60.0000,8.3333,0.0000,1.6667,60.0000,0.2000,20.0000,20.0000,20.0000,18.6932,"
              "40.0000,5.0000,-60.0000,5.0000,60.0000,abc");
}

// One set of phases with the ratios expected in both formats. csvRatios has to name all six
// fields, whereas jsonRatios may hold just the keys that matter for the case.
struct RatioCase {
    std::string name;
    std::array<Phasor, 3> phases;
    std::string csvRatios;  // the four ratio fields and LVUR, PVUR
    nlohmann::json jsonRatios;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RatioCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const RatioCase& c, std::ostream* os) {
    *os << c.name;
}

class Ratios : public ::testing::TestWithParam<RatioCase> {};

TEST_P(Ratios, SayInvalidInCsvAndNullInJsonWhereTheyCannotBeFormed) {
    const RatioCase& tc = GetParam();
    const std::string csvRow = linesOf(captureSingle(tc.phases, {RowFormat::Csv}).out).at(1);
    std::size_t start = 0;
    // Steps over the six I0, I1 and I2 fields. Each pass moves start to the character after the
    // next comma, so after the sixth it stands on the unbalance field.
    for (int comma = 0; comma < 6; ++comma) {
        start = csvRow.find(',', start) + 1;
    }
    // One character more than the expected text is taken, and it has to be the comma. Otherwise an
    // expected 40.00 would also match a longer field such as 40.001.
    EXPECT_EQ(csvRow.substr(start, tc.csvRatios.size() + 1), tc.csvRatios + ",") << csvRow;
    const auto json = nlohmann::json::parse(captureSingle(tc.phases, {RowFormat::Json}).out);
    // Keys absent from the case are not checked. A nullptr in the case stands for JSON null, so
    // "Invalid" in CSV must correspond to null here.
    for (const auto& [key, value] : tc.jsonRatios.items()) {
        EXPECT_EQ(json.at(key), value) << key;
    }
}

// A ratio is invalid when its divisor is zero. Three equal phasors have no I1, no I2 and no line
// voltages, yet their equal magnitudes give a PVUR of 0. Pure negative sequence gives an unbalance
// of 0 / 1 = 0 but no factor, since I1 is the divisor. In the last case I1 = 0.17 and I2 = 0.83,
// so min / max stays at 0.20 while I2 / I1 reaches 500 %.
INSTANTIATE_TEST_SUITE_P(
    Cases, Ratios,
    ::testing::Values(
        RatioCase{"ZeroSequenceOnly",
                  {{{100, 0}, {100, 0}, {100, 0}}},
                  "Invalid,Invalid,Invalid,Invalid,Invalid,0.00",
                  {{"unbalance", nullptr},
                   {"unbalance_percent", nullptr},
                   {"iec_vuf_percent", nullptr},
                   {"i0_i1_percent", nullptr},
                   {"nema_lvur_percent", nullptr},
                   {"ieee_pvur_percent", 0.0}}},
        RatioCase{"AllZero",
                  {{{0, 0}, {0, 0}, {0, 0}}},
                  "Invalid,Invalid,Invalid,Invalid,Invalid,Invalid",
                  {{"nema_lvur_percent", nullptr}, {"ieee_pvur_percent", nullptr}}},
        RatioCase{"NegativeSequenceOnlyHasAnUnbalanceButNoFactor",
                  {{{1, 0}, {1, 120}, {1, -120}}},
                  "0.00,0.00,Invalid,Invalid,0.00,0.00",
                  {{"unbalance", 0.0}, {"iec_vuf_percent", nullptr}}},
        RatioCase{"NegativeDominantKeepsTheUnbalanceBelowOneButNotTheFactor",
                  {{{1, 0}, {1, 120}, {0.5, -120}}},
                  "0.20,20.00,500.00,100.00,18.69,40.00",
                  {{"unbalance", 0.2}, {"iec_vuf_percent", 500.0}, {"i0_i1_percent", 100.0}}}),
    [](const auto& row) { return row.param.name; });

struct WindowOrderCase {
    std::string name;
    std::array<Phasor, 3> phases;
    std::vector<std::string> inputLines;  // the report's input section
};

void PrintTo(const WindowOrderCase& c, std::ostream* os) {
    *os << c.name;
}

// The instantiated cases register under the prefix WindowCases/, so the plain TEST further down
// can use the same suite name without a clash.
class AsWindow : public ::testing::TestWithParam<WindowOrderCase> {};

TEST_P(AsWindow, FoldsTheAnglesAndLetsThePhaseNearestZeroLead) {
    const WindowOrderCase& tc = GetParam();
    const auto run = captureSingle(tc.phases, {RowFormat::Text, 2, Reference::LikeWindow});
    const auto lines = linesOf(run.out);
    // Has to stop the test on failure, because begin() + 5 below would run past the end of a
    // shorter report.
    ASSERT_GE(lines.size(), 5U);
    // Five lines make up the section compared: the title, the column heads and the three phases in
    // their new order.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5), tc.inputLines);
}

// Closeness to zero is judged on whole degrees with the fraction cut off, and the earlier phase
// wins a tie. In the second case 2, 1.9 and -1.5 count as 2, 1 and 1, so B leads. Rounding would
// have made A and B equal and put A first. The order then goes round from the leader, B, C, A.
// Angles are folded before the comparison, so 350 counts as 10, but they are shown with their
// fractions.
INSTANTIATE_TEST_SUITE_P(
    WindowCases, AsWindow,
    ::testing::Values(
        WindowOrderCase{
            "FractionsIgnoredSoAKeepsTheLead",
            {{{1, 0.7}, {2, -0.4}, {3, 120}}},
            {"Inputs as the window orders them (angles folded, phase A leads, rotation A-B-C)",
             "      Magnitude   Angle (deg)", "  A        1.00          0.70",
             "  B        2.00         -0.40", "  C        3.00        120.00"}},
        WindowOrderCase{
            "BNearestInWholeDegreesLeadsThenCThenA",
            {{{1, 2}, {2, 1.9}, {3, -1.5}}},
            {"Inputs as the window orders them (angles folded, phase B leads, rotation A-B-C)",
             "      Magnitude   Angle (deg)", "  B        2.00          1.90",
             "  C        3.00         -1.50", "  A        1.00          2.00"}},
        WindowOrderCase{
            "350FoldsToMinus10",
            {{{1, 350}, {2, 20}, {3, -120}}},
            {"Inputs as the window orders them (angles folded, phase A leads, rotation A-B-C)",
             "      Magnitude   Angle (deg)", "  A        1.00        -10.00",
             "  B        2.00         20.00", "  C        3.00       -120.00"}},
        WindowOrderCase{
            "200Point7FoldsToMinus159Point3AndCompetesAs159",
            {{{1, 200.7}, {2, 80}, {3, -40}}},
            {"Inputs as the window orders them (angles folded, phase C leads, rotation A-B-C)",
             "      Magnitude   Angle (deg)", "  C        3.00        -40.00",
             "  A        1.00       -159.30", "  B        2.00         80.00"}}),
    [](const auto& row) { return row.param.name; });

TEST(AsWindow, GivesTheWorkedExampleResultsForItsRotatedInput) {
    const RunOptions windowCsv{RowFormat::Csv, 2, Reference::LikeWindow};
    // The worked example moved on by one phase. B now holds 10 at 0 degrees and leads, and reading
    // B, C, A gives back the original three phasors.
    const auto rotated = captureSingle({{{5, 120}, {10, 0}, {10, -120}}}, windowCsv);
    // The same row; only the leading phase differs.
    const std::string row = linesOf(captureSingle(kWorkedExample, windowCsv).out).at(1);
    // With the window's ordering the row begins with the leading phase. This has to hold before
    // substr(2) below may cut off "A," and put "B," in its place.
    ASSERT_TRUE(row.starts_with("A,")) << row;
    EXPECT_EQ(linesOf(rotated.out).at(1), "B," + row.substr(2));
    // Without it phase A stays the reference, so I1 turns with A.
    EXPECT_EQ(
        linesOf(captureSingle({{{5, 120}, {10, 0}, {10, -120}}}, {RowFormat::Csv}).out).at(1),
        "1.67,-60.00,8.33,120.00,1.67,-60.00,0.20,20.00,20.00,20.00,18.69,40.00,5.00,-60.00,5.00,"
        "-60.00,abc");
}

TEST(BatchJson, IsOneObjectPerLineNumberedByInputLine) {
    const auto run = captureBatch(
        "# readings\nmagA,angA,magB,angB,magC,angC\n10,0,10,-120,5,120\n"
        "oops\n100,0,100,0,100,0\n",
        {RowFormat::Json});
    // One bad line is enough for this exit code, but the set after it is still worked out and
    // written.
    EXPECT_EQ(run.code, ExitCode::SetsFailed);
    const auto lines = linesOf(run.out);
    // The line that could not be read leaves no object in the output. Its number, 4, is simply
    // missing from the sequence.
    ASSERT_EQ(lines.size(), 2U);
    const auto first = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(first.at("line"), 3);
    EXPECT_EQ(first.at("i1_magnitude"), 8.33);
    EXPECT_EQ(first.at("unbalance_percent"), 20.0);
    const auto second = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(second.at("line"), 5);
    EXPECT_EQ(second.at("i0_magnitude"), 100.0);
    // Three equal phasors leave neither I1 nor I2, so the unbalance has nothing to divide by, as
    // in the ZeroSequenceOnly case.
    EXPECT_TRUE(second.at("unbalance").is_null());
}

}  // namespace
