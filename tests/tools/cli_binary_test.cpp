// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the real trivane-cli: exit codes, standard error and argument handling
// are only visible from outside the process.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/leading_phase_cases.h"
#include "tests/tools/temporary_file.h"

namespace {

namespace fs = std::filesystem;
using trivane::cli::test::contentOf;
using trivane::cli::test::writeFile;

struct ProcessRun {
    int code = -1;
    std::string out;
    std::string err;
};

std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

class CliProcess : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::path(::testing::TempDir()) /
               ("trivane_cli_" + std::string(info->test_suite_name()) + "_" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    /// Runs the program with `arguments` and `input` on standard input;
    /// standard output goes to `outputPath` when given.
    ProcessRun run(const std::vector<std::string>& arguments, const std::string& input = {},
                   const std::string& outputPath = {}) const {
        writeFile(dir_ / "stdin", input);
        std::string command = shellQuoted(TRIVANE_CLI_PATH);
        for (const std::string& argument : arguments) {
            command += " " + shellQuoted(argument);
        }
        const fs::path out = outputPath.empty() ? dir_ / "stdout" : fs::path(outputPath);
        command += " < " + shellQuoted(dir_ / "stdin") + " > " + shellQuoted(out) + " 2> " +
                   shellQuoted(dir_ / "stderr");
        const int status = std::system(command.c_str());
        ProcessRun result;
        result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = outputPath.empty() ? contentOf(out) : std::string();
        result.err = contentOf(dir_ / "stderr");
        return result;
    }

    fs::path dir_;
};

TEST_F(CliProcess, WritesEveryGoodRowAndNamesEveryBadLine) {
    writeFile(dir_ / "sets.csv",
              "magA,angA,magB,angB,magC,angC\n"
              "10,0,10,-120,5,120\n"
              "10,0,10,-120\n"
              "# a comment\n"
              "\n"
              "1,0,1,-120,abc,120\n"
              "1,0,1,-120,1,nan\n"
              "1e308,0,1e308,0,1e308,0\n"
              "100,0,100,0,100,0\n");
    const ProcessRun result = run({"--input", (dir_ / "sets.csv").string(), "--format", "csv"});
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.out,
              "line,i0_magnitude,i0_angle_deg,i1_magnitude,i1_angle_deg,i2_magnitude,i2_angle_deg,"
              "unbalance,unbalance_percent,iec_vuf_percent,i0_i1_percent\n"
              "2,1.67,-60.00,8.33,0.00,1.67,60.00,0.20,20.00,20.00,20.00\n"
              "9,100.00,0.00,0.00,0.00,0.00,0.00,Invalid,Invalid,Invalid,Invalid\n");
    EXPECT_EQ(result.err,
              "line 3: expected 6 fields (magA,angA,magB,angB,magC,angC), found 4\n"
              "line 6: field 5 (magC): \"abc\" is not a number\n"
              "line 7: field 6 (angC): \"nan\" is not finite\n"
              "line 8: calculation failed: floating-point overflow in the sequence-component "
              "calculation\n");
}

TEST_F(CliProcess, ReadsStandardInputAndExitsZeroWhenAllRowsAreGood) {
    const ProcessRun result = run({"--input", "-", "--format", "csv"}, "1,0,1,-120,0,0\r\n");
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out.substr(result.out.find('\n') + 1),
              "1,0.33,-60.00,0.67,0.00,0.33,60.00,0.50,50.00,50.00,50.00\n");
}

TEST_F(CliProcess, ReportsAnOutputThatCannotBeWritten) {
    const ProcessRun result = run({"--format", "csv", "10@0", "10@-120", "5@120"}, {}, "/dev/full");
    EXPECT_EQ(result.code, 3);
    EXPECT_NE(result.err.find("cannot write the output"), std::string::npos) << result.err;
}

struct CommandCase {
    std::string name;
    std::vector<std::string> arguments;
    int code;
    std::string expectedOut;  // a part of standard output
    std::string expectedErr;  // a part of standard error
};

void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << c.name;
}

class CommandLines : public CliProcess, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandLines, EndWithTheirExitCodeAndMessage) {
    const CommandCase& tc = GetParam();
    const ProcessRun result = run(tc.arguments);
    EXPECT_EQ(result.code, tc.code) << result.err;
    EXPECT_NE(result.out.find(tc.expectedOut), std::string::npos) << result.out;
    EXPECT_NE(result.err.find(tc.expectedErr), std::string::npos) << result.err;
}

const std::string kWorkedRow = "1.67,-60.00,8.33,0.00,1.67,60.00,0.20,20.00,20.00,20.00";

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLines,
    ::testing::Values(
        CommandCase{"PolarSet", {"-f", "csv", "10@0", "10@-120", "5@120"}, 0, kWorkedRow, ""},
        CommandCase{"RectangularSet",
                    {"-f", "csv", "10", "-5-j8.660254037844386", "-2.5+j4.330127018922193"},
                    0,
                    kWorkedRow,
                    ""},
        CommandCase{"AngleSignLessThanAndUnicodeMinus",
                    {"-f", "csv", "10\u22200", "10<\u2212120", "5\u2220120\u00B0"},
                    0,
                    kWorkedRow,
                    ""},
        CommandCase{"NegativePhasorsNeedNoDoubleDash",
                    {"-f", "csv", "-j2", "-.5@30", "-4-j6"},
                    0,
                    "i0_magnitude",
                    ""},
        CommandCase{"AsWindow",
                    {"--as-window", "-f", "csv", "5@120", "10@0", "10@-120"},
                    0,
                    kWorkedRow,
                    ""},
        CommandCase{"Help", {"--help"}, 0, "Exit codes:", ""},
        CommandCase{
            "TwoPhasors", {"10@0", "10@-120"}, 2, "", "give three phasors A B C, or --input FILE"},
        CommandCase{"BadPhasor",
                    {"10@0", "10@x", "5@120"},
                    2,
                    "",
                    "\"10@x\" is not a phasor: the angle \"x\" is not a number"},
        CommandCase{"UnknownFormat", {"-f", "xml", "1", "2", "3"}, 2, "", "xml"},
        CommandCase{
            "FormatByItsEnumNumber", {"-f", "1", "1", "2", "3"}, 2, "", "1 not in {text,csv,json}"},
        CommandCase{"PrecisionOutOfRange", {"-p", "16", "1", "2", "3"}, 2, "", "16"},
        CommandCase{"InputAndPhasors", {"--input", "x.csv", "1", "2", "3"}, 2, "", "xcludes"},
        CommandCase{"SvgInBatch", {"--input", "x.csv", "--svg", "d.svg"}, 2, "", "xcludes"},
        CommandCase{"MissingInputFile",
                    {"--input", "/nonexistent/sets.csv"},
                    3,
                    "",
                    "cannot open /nonexistent/sets.csv"},
        CommandCase{"UnwritableDiagram",
                    {"--svg", "/nonexistent/diagram.svg", "1", "2", "3"},
                    3,
                    "",
                    "cannot write /nonexistent/diagram.svg"},
        CommandCase{"CalculationFault",
                    {"1e308@0", "1e308@0", "1e308@0"},
                    1,
                    "",
                    "calculation failed: floating-point overflow"}),
    [](const auto& info) { return info.param.name; });

class AsWindowProcess : public CliProcess,
                        public ::testing::WithParamInterface<trivane::test::LeadingPhaseCase> {};

std::string shortest(double value) {
    char text[32];
    return {text, std::to_chars(text, text + sizeof text, value).ptr};
}

// The report lists the inputs as they went to the engine: a letter, the
// magnitude and the folded angle on each line.
TEST_P(AsWindowProcess, LetsThePhaseTheWindowWouldLeadLead) {
    const auto& c = GetParam();
    std::vector<std::string> arguments = {"--as-window", "--precision", "9"};
    for (std::size_t i = 0; i < 6; i += 2) {
        arguments.push_back(shortest(c.entered[i]) + "@" + shortest(c.entered[i + 1]));
    }
    const ProcessRun result = run(arguments);
    ASSERT_EQ(result.code, 0) << result.err;

    std::istringstream report(result.out);
    std::string line;
    std::getline(report, line);
    EXPECT_NE(line.find(std::string("phase ") + c.letters[0] + " leads"), std::string::npos)
        << line;
    std::getline(report, line);  // the column headings
    for (std::size_t i = 0; i < 3; ++i) {
        std::getline(report, line);
        std::istringstream fields(line);
        std::string letter;
        double magnitude = 0.0;
        double angle = 0.0;
        fields >> letter >> magnitude >> angle;
        EXPECT_EQ(letter, std::string(1, c.letters[i])) << line;
        EXPECT_NEAR(magnitude, c.ordered[2 * i], 1e-9) << line;
        EXPECT_NEAR(angle, c.ordered[2 * i + 1], 1e-9) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(LeadingPhase, AsWindowProcess,
                         ::testing::ValuesIn(trivane::test::kLeadingPhaseCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
