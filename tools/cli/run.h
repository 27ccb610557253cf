// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdio>
#include <string>

#include "engine/phase_order.h"
#include "formats/set_report.h"
#include "tools/cli/batch_rows.h"

// One run of the program once its command line is read: a single set or a
// batch, from the inputs to the exit code.

namespace trivane::cli {

/// The process exit codes, as --help lists them.
enum class ExitCode : int {
    Ok = 0,
    SetsFailed = 1,  ///< some input rows (or the one set) could not be calculated
    Usage = 2,       ///< the command line is wrong
    Io = 3,          ///< a file could not be opened, read or written
    Record = 4,      ///< a record (--recording) could not be read
    Partial = 5,     ///< a record's data breaks off; the windows before the break were written
};

struct RunOptions {
    RowFormat format = RowFormat::Text;
    int decimals = 2;
    ReportReference reference = ReportReference::PhaseA;
    DecompositionRules rules{};
    BatchSettings batch{};
    unsigned jobs = 0;  ///< threads of a batch; 0 for one per core
};

/// How many bad lines a batch names before it only counts them.
constexpr std::size_t kNamedBadLines = 20;

/// Phases A, B, C in the order they go to the engine: as given, or as the
/// window orders them.
OrderedPhasors prepare(const std::array<Phasor, 3>& phases, ReportReference reference);

/// Every figure of one set. Throws ArithmeticFault.
SetFigures calculate(const OrderedPhasors& set, const DecompositionRules& rules);

/// Calculates one set and writes its result to `output`, and the phasor
/// diagram to `svgPath` unless it is empty. Failures go to `errors`.
ExitCode runSingle(const std::array<Phasor, 3>& phases, const std::string& svgPath,
                   const RunOptions& options, std::FILE* output, std::FILE* errors);

/// Reads sets from `input` line by line and writes one row per good set
/// to `output`, in input order whatever the number of threads; every line
/// that cannot be calculated is named on `errors` as "line N: reason" (the
/// first kNamedBadLines of them, then only counted) and skipped, and the run
/// ends with "N of M lines skipped" when any was. What is done is written out
/// whenever the input has nothing more ready, and after every row when
/// `output` is a terminal.
ExitCode runBatch(std::FILE* input, const RunOptions& options, std::FILE* output,
                  std::FILE* errors);

}  // namespace trivane::cli
