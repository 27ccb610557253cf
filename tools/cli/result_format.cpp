/*
 * Turns computed sets into text, either as rows for many sets or as a readable report of one. For
 * rows, the caller takes a writer from makeRowWriter, calls appendHeader once and then appendRow
 * for each set; describeSet stands apart and builds its whole report at once. The writers share
 * valuesOf, which puts the figures in the fixed order of the key and label tables, so the columns
 * agree between formats. An empty ratio travels as an empty optional until it is printed, as
 * Invalid or, in JSON, as null.
 */
#include "tools/cli/result_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>
#include <vector>

#include "tools/cli/decimal_text.h"

namespace trivane::cli {
namespace {

constexpr std::string_view kInvalid = "Invalid";

// Sizes the keys, the labels and the row values alike. An initialiser list that is too long does
// not compile, but a short one does and leaves empty entries at the end, so all three must change
// together.
constexpr std::size_t kFieldCount = 10;

// CSV columns and JSON members.
constexpr std::array<std::string_view, kFieldCount> kKeys = {
    "i0_magnitude", "i0_angle_deg", "i1_magnitude",      "i1_angle_deg",    "i2_magnitude",
    "i2_angle_deg", "unbalance",    "unbalance_percent", "iec_vuf_percent", "i0_i1_percent"};

// Headings of the text table, in the same order.
constexpr std::array<std::string_view, kFieldCount> kLabels = {
    "I0", "I0 deg", "I1", "I1 deg", "I2", "I2 deg", "unbalance", "unbal %", "VUF %", "I0/I1 %"};

// The values of a row in the order of kKeys; an empty one is "Invalid".
using RowValues = std::array<std::optional<long double>, kFieldCount>;

// Passes emptiness on, so that each writer can put its own mark for a missing ratio.
std::optional<long double> percentOf(const std::optional<double>& ratio) {
    if (!ratio) {
        return std::nullopt;
    }
    return toPercent(*ratio);
}

// Position alone ties a value to its name, so this list must follow kKeys and kLabels entry by
// entry.
RowValues valuesOf(const SetResult& result) {
    const SequenceComponents& c = result.components;
    const Ratios& r = result.ratios;
    return {c.zero.magnitude,
            c.zero.angleDegrees,
            c.positive.magnitude,
            c.positive.angleDegrees,
            c.negative.magnitude,
            c.negative.angleDegrees,
            r.unbalance,
            percentOf(r.unbalance),
            percentOf(r.voltageUnbalance),
            percentOf(r.zeroToPositive)};
}

void appendLineNumber(std::string& out, std::uint64_t line) {
    // A 64-bit number has at most 20 digits, so 24 characters suffice and the conversion cannot
    // fail.
    char text[24];
    const char* const end = std::to_chars(text, text + sizeof text, line).ptr;
    out.append(text, static_cast<std::size_t>(end - text));
}

// Right-aligns what was appended from start on by inserting spaces in front of it. With width 10,
// the label I0 gets eight spaces; longer text stays whole and pushes the rest of the row to the
// right. start must not lie beyond the end of out, or the subtraction wraps around.
void padLeft(std::string& out, std::size_t start, std::size_t width) {
    const std::size_t length = out.size() - start;
    if (length < width) {
        out.insert(start, width - length, ' ');
    }
}

class CsvRowWriter final : public RowWriter {
public:
    CsvRowWriter(int decimals, bool numbered) : decimals_(decimals), numbered_(numbered) {}

    void appendHeader(std::string& out) const override {
        if (numbered_) {
            out += "line,";
        }
        for (const std::string_view key : kKeys) {
            out += key;
            out += ',';
        }
        // The last key has left a comma behind, which becomes the end of the line.
        out.back() = '\n';
    }

    void appendRow(std::string& out, std::uint64_t line, const SetResult& result) const override {
        if (numbered_) {
            appendLineNumber(out, line);
            out += ',';
        }
        for (const auto& value : valuesOf(result)) {
            if (value) {
                appendDecimal(out, *value, decimals_);
            } else {
                out += kInvalid;
            }
            out += ',';
        }
        out.back() = '\n';
    }

private:
    int decimals_;
    bool numbered_;
};

// JSON Lines: one object per line, so a reader can stream the rows.
class JsonRowWriter final : public RowWriter {
public:
    JsonRowWriter(int decimals, bool numbered) : decimals_(decimals), numbered_(numbered) {}

    // Nothing to write, as each row carries its own keys.
    void appendHeader(std::string&) const override {}

    void appendRow(std::string& out, std::uint64_t line, const SetResult& result) const override {
        out += '{';
        if (numbered_) {
            out += "\"line\":";
            appendLineNumber(out, line);
            out += ',';
        }
        const RowValues values = valuesOf(result);
        for (std::size_t i = 0; i < kFieldCount; ++i) {
            // The keys hold only lower-case letters, digits and underscores, so they need no
            // escaping.
            out += '"';
            out += kKeys[i];
            out += "\":";
            if (values[i]) {
                appendDecimal(out, *values[i], decimals_);
            } else {
                out += "null";
            }
            out += ',';
        }
        // JSON allows no comma before the closing brace, so the brace takes the place of the last
        // one.
        out.back() = '}';
        out += '\n';
    }

private:
    int decimals_;
    bool numbered_;
};

// Columns have a fixed width, so a row can be written without knowing those after it, unlike in
// AlignedTable.
class TextRowWriter final : public RowWriter {
public:
    // Six places beyond the decimals hold a sign, three integer digits, the point and one spare:
    // with 5 decimals the width is 11 and -120.00000 takes 10. The minimum of 10 also fits the
    // longest label, unbalance.
    TextRowWriter(int decimals, bool numbered)
        : decimals_(decimals),
          numbered_(numbered),
          width_(std::max<std::size_t>(10, static_cast<std::size_t>(decimals) + 6)) {}

    void appendHeader(std::string& out) const override {
        if (numbered_) {
            out += kLineHeading;
        }
        for (const std::string_view label : kLabels) {
            out += "  ";
            const std::size_t start = out.size();
            out += label;
            padLeft(out, start, width_);
        }
        out += '\n';
    }

    void appendRow(std::string& out, std::uint64_t line, const SetResult& result) const override {
        if (numbered_) {
            const std::size_t start = out.size();
            appendLineNumber(out, line);
            padLeft(out, start, kLineHeading.size());
        }
        for (const auto& value : valuesOf(result)) {
            out += "  ";
            const std::size_t start = out.size();
            if (value) {
                appendDecimal(out, *value, decimals_);
            } else {
                out += kInvalid;
            }
            padLeft(out, start, width_);
        }
        out += '\n';
    }

private:
    static constexpr std::string_view kLineHeading = "    line";
    int decimals_;
    bool numbered_;
    std::size_t width_;
};

// Rows of cells printed with every column as wide as its widest cell; the
// first column is aligned left, the others right.
class AlignedTable {
public:
    void addRow(std::vector<std::string> cells) { rows_.push_back(std::move(cells)); }

    // Goes over the rows twice, first to find the column widths and then to print, so every row
    // must have been added before. Rows may differ in length, since widths never shrinks.
    void appendTo(std::string& out, std::string_view indent) const {
        std::vector<std::size_t> widths;
        for (const auto& row : rows_) {
            widths.resize(std::max(widths.size(), row.size()));
            for (std::size_t i = 0; i < row.size(); ++i) {
                widths[i] = std::max(widths[i], row[i].size());
            }
        }
        for (const auto& row : rows_) {
            std::string line(indent);
            for (std::size_t i = 0; i < row.size(); ++i) {
                const std::size_t padding = widths[i] - row[i].size();
                if (i == 0) {
                    line += row[i];
                    line.append(padding, ' ');
                } else {
                    line.append(padding + 3, ' ');
                    line += row[i];
                }
            }
            // Takes off the padding of a blank last cell. For a line of spaces only, the search
            // gives npos, and npos + 1 is 0, so the whole line is erased.
            line.erase(line.find_last_not_of(' ') + 1);
            out += line;
            out += '\n';
        }
    }

private:
    std::vector<std::vector<std::string>> rows_;
};

std::string decimal(long double value, int decimals) {
    std::string text;
    appendDecimal(text, value, decimals);
    return text;
}

std::string percentOrInvalid(const std::optional<double>& ratio, int decimals) {
    return ratio ? decimal(toPercent(*ratio), decimals) + " %" : std::string(kInvalid);
}

char letterOf(Phase phase) {
    switch (phase) {
        case Phase::A:
            return 'A';
        case Phase::B:
            return 'B';
        case Phase::C:
            break;
    }
    return 'C';
}

}  // namespace

// Text leaves the switch and gets the final return, as would a value outside the cases.
std::unique_ptr<RowWriter> makeRowWriter(OutputFormat format, int decimals, bool numbered) {
    switch (format) {
        case OutputFormat::Csv:
            return std::make_unique<CsvRowWriter>(decimals, numbered);
        case OutputFormat::Json:
            return std::make_unique<JsonRowWriter>(decimals, numbered);
        case OutputFormat::Text:
            break;
    }
    return std::make_unique<TextRowWriter>(decimals, numbered);
}

std::string describeSet(const PreparedSet& set, Reference reference, const SetResult& result,
                        int decimals) {
    std::string out;
    if (reference == Reference::PhaseA) {
        out += "Inputs (phase A is the reference)\n";
    } else {
        out += "Inputs as the window orders them (angles folded, phase ";
        out += letterOf(set.leading);
        out += " leads)\n";
    }
    AlignedTable inputs;
    inputs.addRow({"", "Magnitude", "Angle (deg)"});
    const int leading = static_cast<int>(set.leading);
    for (int i = 0; i < 3; ++i) {
        const Phasor& p = set.phasors[static_cast<std::size_t>(i)];
        // The letters count on from the leading phase and wrap around: with B leading, 1, 2 and 3
        // % 3 = 0 give B, C, A. This relies on the phases being numbered 0 to 2 in the order A, B,
        // C.
        inputs.addRow({std::string(1, letterOf(static_cast<Phase>((leading + i) % 3))),
                       decimal(p.magnitude, decimals), decimal(p.angleDegrees, decimals)});
    }
    inputs.appendTo(out, "  ");

    const SequenceComponents& c = result.components;
    out += "\nSequence components\n";
    AlignedTable components;
    components.addRow({"", "Magnitude", "Angle (deg)"});
    components.addRow(
        {"I0  zero", decimal(c.zero.magnitude, decimals), decimal(c.zero.angleDegrees, decimals)});
    components.addRow({"I1  positive", decimal(c.positive.magnitude, decimals),
                       decimal(c.positive.angleDegrees, decimals)});
    components.addRow({"I2  negative", decimal(c.negative.magnitude, decimals),
                       decimal(c.negative.angleDegrees, decimals)});
    components.appendTo(out, "  ");

    const Ratios& r = result.ratios;
    out += '\n';
    AlignedTable ratios;
    // Only this ratio fills the middle column. If it is empty, Invalid goes there and the last
    // cell stays blank, so the word does not appear twice.
    ratios.addRow({"Unbalance, min(|I1|,|I2|) / max(|I1|,|I2|)",
                   r.unbalance ? decimal(*r.unbalance, decimals) : std::string(kInvalid),
                   r.unbalance ? percentOrInvalid(r.unbalance, decimals) : std::string()});
    ratios.addRow({"IEC voltage unbalance factor, |I2| / |I1|", "",
                   percentOrInvalid(r.voltageUnbalance, decimals)});
    ratios.addRow(
        {"Zero-sequence ratio, |I0| / |I1|", "", percentOrInvalid(r.zeroToPositive, decimals)});
    ratios.appendTo(out, "");
    return out;
}

}  // namespace trivane::cli
