// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Batch rows as meter and relay exports write them: delimited fields with
// RFC 4180 quoting, an optional header line, the six values in any columns,
// other columns carried through. The layout is fixed once from the first
// rows; after that every row is read on its own, so that rows can
// be read on any thread.

#include <array>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sequence_components.h"

namespace trivane::cli {

/// The layout asked for cannot be applied to the input (a column name that
/// the header lacks, a name without a header); the message says which.
class LayoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Splits rows into fields: blanks around a field are dropped, a field in
/// double quotes may hold the delimiter, line breaks and "" for a quote.
class FieldSplitter {
public:
    /// The fields of `row`, valid until the next call.
    const std::vector<std::string_view>& split(std::string_view row, char delimiter);

private:
    std::vector<std::string_view> fields_;
    std::string unescaped_;
};

/// The delimiter a row most likely uses: a tab if it has one outside
/// quotes, else ";" if it has one, else ",".
char detectDelimiter(std::string_view row);

/// What the command line says about the batch input.
struct BatchSettings {
    /// Six entries for magA, angA, magB, angB, magC, angC (or reA, imA, …),
    /// or three for fields that each hold a whole phasor: a header name or a
    /// 1-based field number. Empty: the first six fields, or three phasor
    /// fields where the first data row has exactly three.
    std::vector<std::string> columns;
    /// Fields to carry into every output row, by header name or number.
    std::vector<std::string> keep;
    std::optional<char> delimiter;  ///< empty: detected from the first row
    bool decimalComma = false;      ///< "1,5" is one and a half
    bool rectangular = false;       ///< the pairs are re, im instead of magnitude, angle
};

/// How every row of one input is read.
struct BatchLayout {
    char delimiter = ',';
    bool decimalComma = false;
    bool rectangular = false;
    std::array<std::size_t, 6> valueFields{0, 1, 2, 3, 4, 5};  ///< 0-based
    std::vector<std::size_t> keptFields;                       ///< 0-based
    std::vector<std::string> keptNames;  ///< the header's names, or "column_N"
    /// Without --columns and --keep a row has exactly six fields; with
    /// them, at least as many as the highest field they name.
    bool exactFieldCount = true;
    std::size_t fieldCount = 6;
    /// Three fields, each a whole phasor written as on the command line
    /// ("10∠-120", "12+j24"); the first three of `valueFields` name them.
    bool phasorFields = false;
};

/// Decides the layout from the first content row and, when that holds no
/// number at all, the one after it: the first is a header only when the next
/// has as many fields. `secondRow` is empty when the input ends first.
struct LayoutDecision {
    BatchLayout layout;
    bool firstIsHeader = false;
};
LayoutDecision decideLayout(const BatchSettings& settings, std::string_view firstRow,
                            std::optional<std::string_view> secondRow);

/// Whether any field of `row` reads as a number (or as a number that is
/// out of range or not finite) or as a whole phasor.
bool holdsANumber(std::string_view row, char delimiter, bool decimalComma);

/// What one row holds.
struct BatchLine {
    enum class Kind {
        Skipped,  ///< blank, or a "#" comment
        Set,      ///< the three phases, and the kept fields
        Bad,      ///< anything else; `problem` says why
    };
    Kind kind = Kind::Skipped;
    std::array<Phasor, 3> phases{};
    std::vector<std::string_view> kept;  ///< valid until the splitter's next use
    std::string problem;
};

/// Whether a row has content: neither blank nor a "#" comment.
bool hasContent(std::string_view row);

/// Reads rows by one layout. Const, so one parser serves every thread;
/// each thread brings its own splitter.
class RowParser {
public:
    explicit RowParser(BatchLayout layout);

    void parse(std::string_view row, FieldSplitter& splitter, BatchLine& line) const;

    const BatchLayout& layout() const { return layout_; }

private:
    BatchLayout layout_;
    std::size_t highestField_ = 0;
};

}  // namespace trivane::cli
