// SPDX-License-Identifier: GPL-3.0-or-later

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tools/cli/input.h"
#include "tools/cli/run.h"

namespace {

using trivane::cli::ExitCode;
using trivane::cli::OutputFormat;

constexpr const char* kDescription =
    "trivane-cli: symmetrical components of three-phase phasors.\n"
    "\n"
    "Gives the zero-, positive- and negative-sequence components I0, I1 and I2\n"
    "(magnitude and angle in degrees) of three phasors A, B and C, and the\n"
    "unbalance min(|I1|,|I2|) / max(|I1|,|I2|) as ratio and percent, as the\n"
    "Trivane window shows it, or \"Invalid\" when I1 and I2 are both zero.\n"
    "Also the IEC voltage unbalance factor |I2| / |I1| and the zero-sequence\n"
    "ratio |I0| / |I1|, both in percent (\"Invalid\" when |I1| is zero).\n"
    "Phase A is the reference unless --as-window is given.\n"
    "Numbers have two decimals, halves rounded away from zero, and always a\n"
    "\".\" as the decimal point.\n"
    "\n"
    "A phasor is written\n"
    "  10@-120     magnitude 10 at -120 degrees (polar); also 10\u2220-120,\n"
    "              10<-120 and 10\u2220-120\u00B0\n"
    "  12+j24      real part 12, imaginary part 24 (rectangular);\n"
    "              also 12+24i, -4-j6, 3 (real only), j5, -j2\n"
    "  \u2212 (U+2212) is read as a minus sign.\n";

constexpr const char* kFooter =
    "Batch files (--input FILE, or - for standard input):\n"
    "  one set per line, six numbers separated by commas:\n"
    "      magA,angA,magB,angB,magC,angC      (angles in degrees)\n"
    "  A first line without numbers is a header and is skipped, as are blank\n"
    "  lines and lines starting with #. A line that cannot be calculated (wrong\n"
    "  number of fields, not a number, not finite, arithmetic fault) is named\n"
    "  on standard error as \"line N: reason\" and skipped; every other line is\n"
    "  still written. The file is read as a stream, so its size does not matter.\n"
    "\n"
    "Output formats (--format):\n"
    "  text   readable tables (the default)\n"
    "  csv    a header line, then one line per set\n"
    "  json   JSON Lines: one JSON object per set, one per line, written as\n"
    "         each set is done; null where the other formats say Invalid\n"
    "  In batch output every row starts with \"line\", the input line number.\n"
    "\n"
    "Examples:\n"
    "  trivane-cli 10@0 10@-120 5@120\n"
    "  trivane-cli --as-window 5@120 10@0 10@-120\n"
    "  trivane-cli --precision 4 12+j24 -4-j6 j5\n"
    "  trivane-cli --svg diagram.svg 10@0 10@-120 5@120\n"
    "  trivane-cli --input readings.csv --format csv > results.csv\n"
    "  some-export | trivane-cli --input - --format json\n"
    "  If an argument starting with \"-\" is taken for an option, put -- before\n"
    "  the phasors: trivane-cli -- -j2 10@0 5@120\n"
    "\n"
    "Exit codes:\n"
    "  0  every set was calculated\n"
    "  1  some sets could not be calculated (each is named on standard error)\n"
    "  2  the command line is wrong\n"
    "  3  a file could not be opened, read or written\n";

struct CommandLine {
    std::vector<std::string> phasors;
    std::string input;
    OutputFormat format = OutputFormat::Text;
    int precision = 2;
    bool asWindow = false;
    std::string svg;
};

int usageError(const std::string& message) {
    std::fprintf(stderr, "trivane-cli: %s\nRun with --help for more information.\n",
                 message.c_str());
    return static_cast<int>(ExitCode::Usage);
}

int run(const CommandLine& line) {
    const trivane::cli::RunOptions options{
        line.format, line.precision,
        line.asWindow ? trivane::cli::Reference::LikeWindow : trivane::cli::Reference::PhaseA};

    if (!line.input.empty()) {
        if (line.input == "-") {
            return static_cast<int>(trivane::cli::runBatch(stdin, options, stdout, stderr));
        }
        std::FILE* input = std::fopen(line.input.c_str(), "rb");
        if (input == nullptr) {
            std::fprintf(stderr, "trivane-cli: cannot open %s: %s\n", line.input.c_str(),
                         std::strerror(errno));
            return static_cast<int>(ExitCode::Io);
        }
        const ExitCode code = trivane::cli::runBatch(input, options, stdout, stderr);
        std::fclose(input);
        return static_cast<int>(code);
    }

    if (line.phasors.size() != 3) {
        return usageError("give three phasors A B C, or --input FILE");
    }
    std::array<trivane::Phasor, 3> phases;
    try {
        for (std::size_t i = 0; i < 3; ++i) {
            phases[i] = trivane::cli::parsePhasor(line.phasors[i]);
        }
    } catch (const trivane::cli::PhasorSyntaxError& error) {
        return usageError(error.what());
    }
    return static_cast<int>(trivane::cli::runSingle(phases, line.svg, options, stdout, stderr));
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine line;
    CLI::App app{kDescription, "trivane-cli"};
    app.footer(kFooter);
    app.set_version_flag("--version", "trivane-cli " TRIVANE_VERSION);
    auto* phasors =
        app.add_option("phasors", line.phasors, "Phasors of phases A, B and C (one set)");
    auto* input = app.add_option("-i,--input", line.input,
                                 "Read sets from FILE (- for standard input), one per line");
    const std::map<std::string, OutputFormat> formats{
        {"text", OutputFormat::Text}, {"csv", OutputFormat::Csv}, {"json", OutputFormat::Json}};
    app.add_option("-f,--format", line.format, "Output format (see below)")
        ->transform(CLI::CheckedTransformer(formats).description(""))
        // Added last so that it runs first: only the names, not the enum's
        // numbers the transformer would also let through.
        ->transform(CLI::IsMember({"text", "csv", "json"}))
        ->type_name("TEXT")
        ->default_str("text");
    app.add_option("-p,--precision", line.precision, "Decimal places of every number")
        ->check(CLI::Range(0, 15))
        ->capture_default_str();
    app.add_flag("-w,--as-window", line.asWindow,
                 "Fold the angles and let the phase nearest 0 deg lead, as the window does");
    app.add_option("--svg", line.svg, "Also draw the phasor diagram of the one set into FILE (SVG)")
        ->type_name("FILE")
        ->excludes(input);
    input->excludes(phasors)->type_name("FILE");

    // Phasors such as -j2 would otherwise be taken for options; CLI11 takes
    // the arguments last first.
    std::vector<std::string> arguments =
        trivane::cli::shieldNegativePhasors(std::vector<std::string>(argv + 1, argv + argc));
    std::reverse(arguments.begin(), arguments.end());
    try {
        app.parse(arguments);
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error);
        return code == 0 ? 0 : static_cast<int>(ExitCode::Usage);
    }
    return run(line);
}
