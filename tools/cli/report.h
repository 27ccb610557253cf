// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/phase_order.h"
#include "engine/sequence_components.h"

// The results as the command line writes them: rows of CSV, JSON Lines or a
// text table, and the readable report of one set.

namespace trivane::cli {

enum class OutputFormat { Text, Csv, Json };

/// Which phase the components are referred to.
enum class Reference {
    PhaseA,      ///< phase A as given, as textbooks do
    LikeWindow,  ///< angles folded and the phase nearest 0° leading, as the window does
};

/// Writes result rows one after another into a caller's buffer, in one of the
/// output formats, each number as the window shows it but with `decimals`
/// places and always a "." as the point; an empty ratio is "Invalid" (null in
/// JSON).
class RowWriter {
public:
    virtual ~RowWriter() = default;
    /// What goes before the first row: a header line, or nothing.
    virtual void appendHeader(std::string& out) const = 0;
    /// One row; `line` is the input line it came from (written only when numbered).
    virtual void appendRow(std::string& out, std::uint64_t line,
                           const SequenceComponents& result) const = 0;
};

/// A writer for `format`; `numbered` puts the input line number first in every row.
std::unique_ptr<RowWriter> makeRowWriter(OutputFormat format, int decimals, bool numbered);

/// A readable report of one set: the inputs as they went to the engine, the
/// components in an aligned table, and the unbalance figures with their units.
std::string describeSet(const OrderedPhasors& set, Reference reference,
                        const SequenceComponents& result, int decimals);

}  // namespace trivane::cli
