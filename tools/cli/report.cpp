// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/report.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/decimal_format.h"

namespace trivane::cli {

namespace {

constexpr std::string_view kInvalid = "Invalid";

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

std::optional<long double> percentOf(const std::optional<double>& ratio) {
    if (!ratio) {
        return std::nullopt;
    }
    return toPercent(*ratio);
}

RowValues valuesOf(const SequenceComponents& c) {
    return {c.zero.magnitude,
            c.zero.angleDegrees,
            c.positive.magnitude,
            c.positive.angleDegrees,
            c.negative.magnitude,
            c.negative.angleDegrees,
            c.unbalance,
            percentOf(c.unbalance),
            percentOf(c.voltageUnbalance),
            percentOf(c.zeroToPositive)};
}

void appendLineNumber(std::string& out, std::uint64_t line) {
    char text[24];
    const char* const end = std::to_chars(text, text + sizeof text, line).ptr;
    out.append(text, static_cast<std::size_t>(end - text));
}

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
        out.back() = '\n';
    }

    void appendRow(std::string& out, std::uint64_t line,
                   const SequenceComponents& result) const override {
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

    void appendHeader(std::string&) const override {}

    void appendRow(std::string& out, std::uint64_t line,
                   const SequenceComponents& result) const override {
        out += '{';
        if (numbered_) {
            out += "\"line\":";
            appendLineNumber(out, line);
            out += ',';
        }
        const RowValues values = valuesOf(result);
        for (std::size_t i = 0; i < kFieldCount; ++i) {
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
        out.back() = '}';
        out += '\n';
    }

private:
    int decimals_;
    bool numbered_;
};

class TextRowWriter final : public RowWriter {
public:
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

    void appendRow(std::string& out, std::uint64_t line,
                   const SequenceComponents& result) const override {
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
            line.erase(line.find_last_not_of(' ') + 1);
            out += line;
            out += '\n';
        }
    }

private:
    std::vector<std::vector<std::string>> rows_;
};

std::string percentOrInvalid(const std::optional<double>& ratio, int decimals) {
    return ratio ? formatDecimal(toPercent(*ratio), decimals) + " %" : std::string(kInvalid);
}

}  // namespace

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

std::string describeSet(const OrderedPhasors& set, Reference reference, const SequenceComponents& c,
                        int decimals) {
    std::string out;
    if (reference == Reference::PhaseA) {
        out += "Inputs (phase A is the reference)\n";
    } else {
        out += "Inputs as the window orders them (angles folded, phase ";
        out += letterOf(set.leading());
        out += " leads)\n";
    }
    AlignedTable inputs;
    inputs.addRow({"", "Magnitude", "Angle (deg)"});
    for (std::size_t i = 0; i < 3; ++i) {
        const Phasor& p = set.phasors[i];
        inputs.addRow({std::string(1, letterOf(set.phases[i])),
                       formatDecimal(p.magnitude, decimals),
                       formatDecimal(p.angleDegrees, decimals)});
    }
    inputs.appendTo(out, "  ");

    out += "\nSequence components\n";
    AlignedTable components;
    components.addRow({"", "Magnitude", "Angle (deg)"});
    components.addRow({"I0  zero", formatDecimal(c.zero.magnitude, decimals),
                       formatDecimal(c.zero.angleDegrees, decimals)});
    components.addRow({"I1  positive", formatDecimal(c.positive.magnitude, decimals),
                       formatDecimal(c.positive.angleDegrees, decimals)});
    components.addRow({"I2  negative", formatDecimal(c.negative.magnitude, decimals),
                       formatDecimal(c.negative.angleDegrees, decimals)});
    components.appendTo(out, "  ");

    out += '\n';
    AlignedTable ratios;
    ratios.addRow({"Unbalance, min(|I1|,|I2|) / max(|I1|,|I2|)",
                   c.unbalance ? formatDecimal(*c.unbalance, decimals) : std::string(kInvalid),
                   c.unbalance ? percentOrInvalid(c.unbalance, decimals) : std::string()});
    ratios.addRow({"IEC voltage unbalance factor, |I2| / |I1|", "",
                   percentOrInvalid(c.voltageUnbalance, decimals)});
    ratios.addRow(
        {"Zero-sequence ratio, |I0| / |I1|", "", percentOrInvalid(c.zeroToPositive, decimals)});
    ratios.appendTo(out, "");
    return out;
}

}  // namespace trivane::cli
