// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the real trivane-cli: exit codes, standard error and argument handling
// are only visible from outside the process.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/leading_phase_cases.h"
#include "tests/tools/cli_process.h"
#include "tests/tools/temporary_file.h"

namespace {

namespace fs = std::filesystem;
using trivane::cli::test::contentOf;
using trivane::cli::test::ProcessRun;
using trivane::cli::test::runCli;
using trivane::cli::test::writeFile;

class CliProcess : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = trivane::cli::test::testFolder(
            "trivane_cli_" + std::string(info->test_suite_name()) + "_" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    /// Runs the program with `arguments` and `input` on standard input;
    /// standard output goes to `outputPath` when given.
    ProcessRun run(const std::vector<std::string>& arguments, const std::string& input = {},
                   const std::string& outputPath = {}) const {
        return runCli(dir_, arguments, input, outputPath);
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
              "unbalance,unbalance_percent,iec_vuf_percent,i0_i1_percent,nema_lvur_percent,"
              "ieee_pvur_percent,3i0_magnitude,3i0_angle_deg,3i2_magnitude,3i2_angle_deg,"
              "rotation\n"
              "2,1.67,-60.00,8.33,0.00,1.67,60.00,0.20,20.00,20.00,20.00,18.69,40.00,5.00,-60.00,"
              "5.00,60.00,abc\n"
              "9,100.00,0.00,0.00,0.00,0.00,0.00,Invalid,Invalid,Invalid,Invalid,Invalid,0.00,"
              "300.00,0.00,0.00,0.00,abc\n");
    EXPECT_EQ(result.err,
              "line 1: header skipped\n"
              "line 3: expected 6 fields (magA,angA,magB,angB,magC,angC), found 4\n"
              "line 6: field 5 (magC): \"abc\" is not a number\n"
              "line 7: field 6 (angC): \"nan\" is not finite\n"
              "line 8: calculation failed: floating-point overflow in the sequence-component "
              "calculation\n"
              "4 of 6 lines skipped\n");
}

TEST_F(CliProcess, ReadsStandardInputAndExitsZeroWhenAllRowsAreGood) {
    const ProcessRun result = run({"--input", "-", "--format", "csv"}, "1,0,1,-120,0,0\r\n");
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out.substr(result.out.find('\n') + 1),
              "1,0.33,-60.00,0.67,0.00,0.33,60.00,0.50,50.00,50.00,50.00,39.23,100.00,1.00,"
              "-60.00,1.00,60.00,abc\n");
}

TEST_F(CliProcess, ReportsAnOutputThatCannotBeWritten) {
    const ProcessRun result = run({"--format", "csv", "10@0", "10@-120", "5@120"}, {}, "/dev/full");
    EXPECT_EQ(result.code, 3);
    EXPECT_NE(result.err.find("cannot write the output"), std::string::npos) << result.err;
}

class UnwritableOutput : public CliProcess,
                         public ::testing::WithParamInterface<std::vector<std::string>> {};

// Every mode, --help and --version too, says that its output was lost.
TEST_P(UnwritableOutput, ExitsWithTheFileCode) {
    const ProcessRun result = run(GetParam(), {}, "/dev/full");
    EXPECT_EQ(result.code, 3);
    EXPECT_EQ(result.err, "trivane-cli: cannot write the output: No space left on device\n");
}

INSTANTIATE_TEST_SUITE_P(Modes, UnwritableOutput,
                         ::testing::Values(std::vector<std::string>{"--help"},
                                           std::vector<std::string>{"--version"},
                                           std::vector<std::string>{"10@0", "10@-120", "5@120"}));

// A pipe that pauses: the first result must be out before the second line
// is even written. The read blocks (with a generous bound), so the test
// cannot pass or fail by timing.
TEST_F(CliProcess, WritesEachResultBeforeTheInputGoesOn) {
    int toChild[2];
    int fromChild[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(fromChild), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        close(toChild[1]);
        close(fromChild[0]);
        execl(TRIVANE_CLI_PATH, TRIVANE_CLI_PATH, "--input", "-", "--format", "json",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    const auto readLine = [&]() {
        std::string line;
        char c = 0;
        pollfd ready{fromChild[0], POLLIN, 0};
        while (poll(&ready, 1, 60000) == 1 && read(fromChild[0], &c, 1) == 1) {
            if (c == '\n') {
                return line;
            }
            line += c;
        }
        return line + "<no more output>";
    };
    const std::string first = "10,0,10,-120,5,120\n";
    ASSERT_EQ(write(toChild[1], first.data(), first.size()), static_cast<ssize_t>(first.size()));
    const std::string firstRow = readLine();
    EXPECT_NE(firstRow.find("\"line\":1,\"i0_magnitude\":1.67"), std::string::npos) << firstRow;
    const std::string second = "1,0,1,-120,0,0\n";
    ASSERT_EQ(write(toChild[1], second.data(), second.size()), static_cast<ssize_t>(second.size()));
    const std::string secondRow = readLine();
    EXPECT_NE(secondRow.find("\"line\":2,\"i0_magnitude\":0.33"), std::string::npos) << secondRow;
    close(toChild[1]);
    EXPECT_EQ(readLine(), "<no more output>");
    close(fromChild[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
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

const std::string kWorkedRow =
    "1.67,-60.00,8.33,0.00,1.67,60.00,0.20,20.00,20.00,20.00,18.69,40.00";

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
        // The four faults of real use.
        CommandCase{"LargeAngleKeepsItsAccuracy",
                    {"-f", "csv", "10@1e20", "0", "0"},
                    0,
                    "3.33,-80.00,3.33,-80.00,3.33,-80.00",
                    ""},
        CommandCase{"ManyPlacesRoundOnceFromTheExactValue",
                    {"-p", "12", "-f", "csv", "928.1584075733836@0", "0", "0"},
                    0,
                    "309.386135857794,0.000000000000,309.386135857794",
                    ""},
        CommandCase{"SnapMarkedInText",
                    {"1.003466@0.1142", "1.000008@-120.2292", "0.996538@120.1150"},
                    0,
                    "* under 0.005, so set to zero (see --snap)",
                    ""},
        CommandCase{"SnapOffShowsThePerUnitUnbalance",
                    {"--snap", "0", "-f", "csv", "1.003466@0.1142", "1.000008@-120.2292",
                     "0.996538@120.1150"},
                    0,
                    ",0.00,0.40,0.40,0.00,",
                    ""},
        CommandCase{"RotationOption",
                    {"--rotation", "acb", "-f", "csv", "10@0", "10@120", "10@-120"},
                    0,
                    "0.00,0.00,10.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00",
                    ""},
        CommandCase{"UnknownRotation", {"--rotation", "cba", "1", "2", "3"}, 2, "", "cba"},
        CommandCase{"HelpStatesTheConventions", {"--help"}, 0, "counter-clockwise positive", ""},
        CommandCase{"CalculationFault",
                    {"1e308@0", "1e308@0", "1e308@0"},
                    1,
                    "",
                    "calculation failed: floating-point overflow"},
        // A time that is not a number picks no window; the range check of
        // the option parser says what it says with the program's name and
        // a bound of a few digits.
        CommandCase{"AtNotANumber",
                    {"--recording", "r.cfg", "--at", "nan"},
                    2,
                    "",
                    "trivane-cli: --at: nan is not a number of seconds\n"},
        CommandCase{"FromNotANumber",
                    {"--recording", "r.cfg", "--from", "nan"},
                    2,
                    "",
                    "trivane-cli: --from: nan is not a number of seconds\n"},
        CommandCase{"ToInfinite",
                    {"--recording", "r.cfg", "--to", "inf"},
                    2,
                    "",
                    "trivane-cli: --to: inf is not a number of seconds\n"},
        CommandCase{"SnapBeyondItsRange",
                    {"--snap", "1e301", "1", "2", "3"},
                    2,
                    "",
                    "trivane-cli: --snap: Value 1e301 not in range 0 to 1e300\n"},
        CommandCase{
            "HelpNamesThePartialRecordCode", {"--help"}, 0, "  5  a record's data breaks off", ""}),
    [](const auto& row) { return row.param.name; });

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
                         [](const auto& row) { return row.param.name; });

}  // namespace
