// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/report.h"

#include <algorithm>
#include <charconv>

#include "engine/decimal_format.h"

namespace trivane::cli {

namespace {

constexpr std::string_view kInvalid = "Invalid";
constexpr std::string_view kSnapMark = "*";
// Ties headings and row values to kResultKeys. A key added there needs its heading and its value
// at the same position here; a missing one would still compile and leave an empty heading or
// "Invalid" at the end.
constexpr std::size_t kFieldCount = kResultKeys.size();

// Headings of the text table, in the order of kResultKeys.
constexpr std::array<std::string_view, kFieldCount> kLabels = {
    "I0",    "I0 deg",  "I1",     "I1 deg", "I2",  "I2 deg",  "unbalance", "unbal %",
    "VUF %", "I0/I1 %", "LVUR %", "PVUR %", "3I0", "3I0 deg", "3I2",       "3I2 deg"};

// Where the snap mark may go: the three component magnitudes.
constexpr std::size_t kZeroMagnitude = 0;
// Each component magnitude is followed by its angle, so the three lie at 0, 2 and 4. They must
// move along with any reordering of valuesOf.
constexpr std::size_t kPositiveMagnitude = 2;
constexpr std::size_t kNegativeMagnitude = 4;

// The values of a row in the order of kResultKeys; an empty one is "Invalid".
using RowValues = std::array<std::optional<long double>, kFieldCount>;

// Passes a missing ratio on as missing, so that it prints as Invalid or null rather than as 0.
std::optional<long double> percentOf(const std::optional<double>& ratio) {
    if (!ratio) {
        return std::nullopt;
    }
    return toPercent(*ratio);
}

// Fixes which figure goes under which key for the CSV, JSON and text writers alike. The unbalance
// appears twice, as a ratio and as a percentage.
RowValues valuesOf(const SetFigures& f) {
    const SequenceComponents& c = f.components;
    return {c.zero.magnitude,
            c.zero.angleDegrees,
            c.positive.magnitude,
            c.positive.angleDegrees,
            c.negative.magnitude,
            c.negative.angleDegrees,
            c.unbalance,
            percentOf(c.unbalance),
            percentOf(c.voltageUnbalance),
            percentOf(c.zeroToPositive),
            percentOf(f.lineVoltageUnbalance),
            percentOf(f.phaseVoltageUnbalance),
            f.threeI0.magnitude,
            f.threeI0.angleDegrees,
            f.threeI2.magnitude,
            f.threeI2.angleDegrees};
}

// False for angles and ratios, so that only a snapped magnitude gets the mark.
bool snappedAt(const SequenceComponents& c, std::size_t field) {
    return (field == kZeroMagnitude && c.snapped.zero) ||
           (field == kPositiveMagnitude && c.snapped.positive) ||
           (field == kNegativeMagnitude && c.snapped.negative);
}

// The point is passed explicitly because CSV and JSON depend on it: a decimal comma would split
// the field.
void appendNumber(std::string& out, long double value, int decimals) {
    appendDecimal(out, value, decimals, '.', Rounding::Once);
}

// Right-aligns the field that runs from `start` to the end of the string by inserting blanks
// before it: "1.5" at width 6 gets three. A longer field is left whole and pushes the rest of its
// line to the right.
void padLeft(std::string& out, std::size_t start, std::size_t width) {
    const std::size_t length = out.size() - start;
    if (length < width) {
        out.insert(start, width - length, ' ');
    }
}

// The spelling for CSV and JSON rows; the text output uses rotationName.
std::string_view rotationKey(PhaseRotation rotation) {
    return rotation == PhaseRotation::ABC ? "abc" : "acb";
}

// Unquoted, these characters would end the field or the row early, or be taken for quoting.
bool needsCsvQuotes(std::string_view text) {
    return text.find_first_of(",\"\r\n") != std::string_view::npos;
}

void appendCsvField(std::string& out, std::string_view text) {
    if (!needsCsvQuotes(text)) {
        out += text;
        return;
    }
    out += '"';
    // Quotes inside the field are doubled: a"b becomes "a""b".
    for (const char c : text) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    out += '"';
}

void appendJsonString(std::string& out, std::string_view text) {
    constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    out += '"';
}

// Control bytes would drive the terminal the table is shown on.
void appendVisible(std::string& out, std::string_view text) {
    // Bytes from 0x80 up pass through, so UTF-8 names stay readable, whereas quoteForMessage
    // escapes them. Byte 0x1B becomes \x1B.
    constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
}

// Writes the leading columns, the result figures and the rotation, in the same order in header and
// rows. Because the rotation closes the line, each field before it can end in a comma without a
// special case for the last.
class CsvRowWriter final : public RowWriter {
public:
    explicit CsvRowWriter(RowLayout layout) : layout_(std::move(layout)) {}

    void appendHeader(std::string& out) const override {
        for (const LeadingColumn& column : layout_.leading) {
            appendCsvField(out, column.name);
            out += ',';
        }
        for (const std::string_view key : kResultKeys) {
            out += key;
            out += ',';
        }
        out += "rotation\n";
    }

    // `leading` must hold one value per leading column, in layout order; a missing one would shift
    // the figures under the wrong headings.
    void appendRow(std::string& out, std::span<const std::string_view> leading,
                   const SetFigures& figures) const override {
        for (const std::string_view value : leading) {
            appendCsvField(out, value);
            out += ',';
        }
        for (const auto& value : valuesOf(figures)) {
            if (value) {
                appendNumber(out, *value, layout_.decimals);
            } else {
                out += kInvalid;
            }
            out += ',';
        }
        out += rotationKey(layout_.rotation);
        out += '\n';
    }

private:
    RowLayout layout_;
};

// JSON Lines: one object per line, so a reader can stream the rows.
class JsonRowWriter final : public RowWriter {
public:
    // Escapes each leading name once and adds its colon, so that rows only copy the finished keys.
    explicit JsonRowWriter(RowLayout layout) : layout_(std::move(layout)) {
        for (std::size_t i = 0; i < layout_.leading.size(); ++i) {
            std::string key;
            appendJsonString(key, layout_.leading[i].name);
            leadingKeys_.push_back(key + ':');
        }
    }

    // Each row carries its own keys, so there is no header to write.
    void appendHeader(std::string&) const override {}

    void appendRow(std::string& out, std::span<const std::string_view> leading,
                   const SetFigures& figures) const override {
        out += '{';
        // The index also goes into the layout's columns and keys, so `leading` must not be longer
        // than the layout's list.
        for (std::size_t i = 0; i < leading.size(); ++i) {
            out += leadingKeys_[i];
            // Numeric values go out unquoted and exactly as given, so their text must already be a
            // valid JSON number.
            if (layout_.leading[i].numeric) {
                out += leading[i];
            } else {
                appendJsonString(out, leading[i]);
            }
            out += ',';
        }
        const RowValues values = valuesOf(figures);
        for (std::size_t i = 0; i < kFieldCount; ++i) {
            out += '"';
            out += kResultKeys[i];
            out += "\":";
            if (values[i]) {
                appendNumber(out, *values[i], layout_.decimals);
            } else {
                // An undefined ratio is null, not the word Invalid, so that the key stays present
                // and its value is never a string.
                out += "null";
            }
            out += ',';
        }
        out += "\"rotation\":\"";
        out += rotationKey(layout_.rotation);
        out += "\"}\n";
    }

private:
    RowLayout layout_;
    std::vector<std::string> leadingKeys_;
};

class TextRowWriter final : public RowWriter {
public:
    // The width leaves room beside the decimals for point, sign, whole digits and snap mark: 2
    // decimals give 9, raised to 10, and 6 give 13. It is computed from layout_, since the
    // parameter has been moved from by then.
    explicit TextRowWriter(RowLayout layout)
        : layout_(std::move(layout)),
          width_(std::max<std::size_t>(10, static_cast<std::size_t>(layout_.decimals) + 7)) {
        for (const LeadingColumn& column : layout_.leading) {
            // Widths are fixed before any row is seen: a name longer than eight bytes widens its
            // column, a long value does not.
            leadingWidths_.push_back(std::max<std::size_t>(column.name.size(), 8));
        }
    }

    // States the rotation and the angle convention first, then the headings, padded to the same
    // widths that appendRow uses.
    void appendHeader(std::string& out) const override {
        out += "Sequence components, rotation ";
        out += rotationName(layout_.rotation);
        out += layout_.reference == Reference::PhaseA
                   ? ", phase A the reference"
                   : ", angles folded and the phase nearest 0 deg leading";
        out += "\n";
        for (std::size_t i = 0; i < layout_.leading.size(); ++i) {
            if (i > 0) {
                out += "  ";
            }
            // Taken before appending, so that padLeft measures the escaped text rather than the
            // raw name.
            const std::size_t start = out.size();
            appendVisible(out, layout_.leading[i].name);
            padLeft(out, start, leadingWidths_[i]);
        }
        for (const std::string_view label : kLabels) {
            out += "  ";
            const std::size_t start = out.size();
            out += label;
            padLeft(out, start, width_);
        }
        out += '\n';
    }

    void appendRow(std::string& out, std::span<const std::string_view> leading,
                   const SetFigures& figures) const override {
        for (std::size_t i = 0; i < leading.size(); ++i) {
            if (i > 0) {
                out += "  ";
            }
            const std::size_t start = out.size();
            appendVisible(out, leading[i]);
            padLeft(out, start, leadingWidths_[i]);
        }
        const RowValues values = valuesOf(figures);
        for (std::size_t i = 0; i < kFieldCount; ++i) {
            out += "  ";
            const std::size_t start = out.size();
            if (values[i]) {
                appendNumber(out, *values[i], layout_.decimals);
                // Added before the padding, so the mark counts towards the width and the columns
                // to the right keep their place.
                if (snappedAt(figures.components, i)) {
                    out += kSnapMark;
                }
            } else {
                out += kInvalid;
            }
            padLeft(out, start, width_);
        }
        out += '\n';
    }

private:
    RowLayout layout_;
    // Initialised from layout_, so it must stay declared after it.
    std::size_t width_;
    std::vector<std::size_t> leadingWidths_;
};

// Rows of cells printed with every column as wide as its widest cell; the
// first column is aligned left, the others right.
class AlignedTable {
public:
    void addRow(std::vector<std::string> cells) { rows_.push_back(std::move(cells)); }

    // Works in two passes, because no line can be padded until the widest cell of each column is
    // known.
    void appendTo(std::string& out, std::string_view indent) const {
        std::vector<std::size_t> widths;
        for (const auto& row : rows_) {
            // Rows may differ in length; a column first met in a longer row starts at width 0.
            widths.resize(std::max(widths.size(), row.size()));
            for (std::size_t i = 0; i < row.size(); ++i) {
                widths[i] = std::max(widths[i], row[i].size());
            }
        }
        for (const auto& row : rows_) {
            std::string line(indent);
            for (std::size_t i = 0; i < row.size(); ++i) {
                // The width is at least the size of this cell, so the unsigned difference cannot
                // wrap.
                const std::size_t padding = widths[i] - row[i].size();
                if (i == 0) {
                    line += row[i];
                    line.append(padding, ' ');
                } else {
                    // Three blanks separate the columns: "2.50" under "Magnitude" gets 5 for the
                    // width and 3 for the gap.
                    line.append(padding + 3, ' ');
                    line += row[i];
                }
            }
            // Drops the blanks that an empty last cell leaves. On a wholly blank line the search
            // gives npos, npos + 1 wraps to 0, and the line is erased completely.
            line.erase(line.find_last_not_of(' ') + 1);
            out += line;
            out += '\n';
        }
    }

private:
    std::vector<std::vector<std::string>> rows_;
};

std::string number(long double value, int decimals) {
    std::string text;
    appendNumber(text, value, decimals);
    return text;
}

// The percent sign goes with a number only; "Invalid" stands alone.
std::string percentOrInvalid(const std::optional<double>& ratio, int decimals) {
    return ratio ? number(toPercent(*ratio), decimals) + " %" : std::string(kInvalid);
}

}  // namespace

std::string_view rotationName(PhaseRotation rotation) {
    return rotation == PhaseRotation::ABC ? "A-B-C" : "A-C-B";
}

// The layout is moved into the chosen writer. Text shares the return after the switch, so a value
// outside the enumerators also gives the text table.
std::unique_ptr<RowWriter> makeRowWriter(OutputFormat format, RowLayout layout) {
    switch (format) {
        case OutputFormat::Csv:
            return std::make_unique<CsvRowWriter>(std::move(layout));
        case OutputFormat::Json:
            return std::make_unique<JsonRowWriter>(std::move(layout));
        case OutputFormat::Text:
            break;
    }
    return std::make_unique<TextRowWriter>(std::move(layout));
}

// Builds the report of one set in three blocks, inputs, components and ratios, each in its own
// AlignedTable so that a long label in one does not widen the others.
std::string describeSet(const OrderedPhasors& set, const RowLayout& layout,
                        const SetFigures& figures, double snapLimit) {
    const int decimals = layout.decimals;
    const SequenceComponents& c = figures.components;
    std::string out;
    if (layout.reference == Reference::PhaseA) {
        out += "Inputs (phase A is the reference, rotation ";
    } else {
        out += "Inputs as the window orders them (angles folded, phase ";
        out += letterOf(set.leading());
        out += " leads, rotation ";
    }
    out += rotationName(layout.rotation);
    out += ")\n";
    AlignedTable inputs;
    inputs.addRow({"", "Magnitude", "Angle (deg)"});
    for (std::size_t i = 0; i < 3; ++i) {
        // Rows follow the set's own order, which need not be A, B, C; phases[i] gives the letter
        // that belongs to phasors[i].
        const Phasor& p = set.phasors[i];
        inputs.addRow({std::string(1, letterOf(set.phases[i])), number(p.magnitude, decimals),
                       number(p.angleDegrees, decimals)});
    }
    inputs.appendTo(out, "  ");

    // Governs both the blank after unmarked magnitudes and the footnote, so neither appears when
    // nothing was snapped.
    const bool anySnapped = c.snapped.zero || c.snapped.positive || c.snapped.negative;
    // Unmarked magnitudes get a blank where the mark goes, so digits align.
    const auto magnitude = [&](const Phasor& p, bool snapped) {
        return number(p.magnitude, decimals) + (snapped      ? std::string(kSnapMark)
                                                : anySnapped ? " "
                                                             : "");
    };
    out += "\nSequence components\n";
    AlignedTable components;
    components.addRow({"", "Magnitude", "Angle (deg)"});
    components.addRow(
        {"I0  zero", magnitude(c.zero, c.snapped.zero), number(c.zero.angleDegrees, decimals)});
    components.addRow({"I1  positive", magnitude(c.positive, c.snapped.positive),
                       number(c.positive.angleDegrees, decimals)});
    components.addRow({"I2  negative", magnitude(c.negative, c.snapped.negative),
                       number(c.negative.angleDegrees, decimals)});
    components.addRow({"3I0 relays' residual", number(figures.threeI0.magnitude, decimals),
                       number(figures.threeI0.angleDegrees, decimals)});
    components.addRow({"3I2 relays' negative sequence", number(figures.threeI2.magnitude, decimals),
                       number(figures.threeI2.angleDegrees, decimals)});
    components.appendTo(out, "  ");
    if (anySnapped) {
        out += "  * under ";
        std::string limit;
        // Fifteen decimals are written and the trailing zeros cut: 0.000001000000000 becomes
        // 0.000001. The point stops the cutting before the whole digits, so a limit of 10 is left
        // as "10." and then loses the point.
        appendDecimal(limit, snapLimit, 15, '.', Rounding::Once);
        limit.erase(limit.find_last_not_of('0') + 1);
        if (!limit.empty() && limit.back() == '.') {
            limit.pop_back();
        }
        out += limit;
        out += ", so set to zero (see --snap)\n";
    }

    out += '\n';
    AlignedTable ratios;
    // The one row with a plain ratio in the middle column: |I1| = 8 and |I2| = 2 give 0.25 there,
    // with the percentage beside it. The rows below leave that cell empty so that the percentages
    // line up. Without a ratio, Invalid takes the middle cell and the last stays blank.
    ratios.addRow({"Unbalance, min(|I1|,|I2|) / max(|I1|,|I2|)",
                   c.unbalance ? number(*c.unbalance, decimals) : std::string(kInvalid),
                   c.unbalance ? percentOrInvalid(c.unbalance, decimals) : std::string()});
    ratios.addRow({"IEC voltage unbalance factor, |I2| / |I1|", "",
                   percentOrInvalid(c.voltageUnbalance, decimals)});
    ratios.addRow(
        {"Zero-sequence ratio, |I0| / |I1|", "", percentOrInvalid(c.zeroToPositive, decimals)});
    ratios.addRow({"NEMA line-voltage unbalance (LVUR)", "",
                   percentOrInvalid(figures.lineVoltageUnbalance, decimals)});
    ratios.addRow({"IEEE phase-voltage unbalance (PVUR)", "",
                   percentOrInvalid(figures.phaseVoltageUnbalance, decimals)});
    ratios.appendTo(out, "");
    return out;
}

}  // namespace trivane::cli
