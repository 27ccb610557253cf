// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/result_rows.h"

#include <algorithm>

#include "comtrade/text_fields.h"
#include "formats/figure_list.h"

namespace trivane {
namespace {

constexpr std::string_view kSnapMark = "*";
constexpr std::string_view kNoValue = "-";

// Where the snap mark may go: the three component magnitudes.
constexpr std::size_t kZeroMagnitude = 0;
constexpr std::size_t kPositiveMagnitude = 2;
constexpr std::size_t kNegativeMagnitude = 4;

bool snappedAt(const SequenceComponents& c, std::size_t field) {
    return (field == kZeroMagnitude && c.snapped.zero) ||
           (field == kPositiveMagnitude && c.snapped.positive) ||
           (field == kNegativeMagnitude && c.snapped.negative);
}

void padLeft(std::string& out, std::size_t start, std::size_t width) {
    const std::size_t length = out.size() - start;
    if (length < width) {
        out.insert(start, width - length, ' ');
    }
}

// Control bytes would drive the terminal the table is shown on.
void appendVisible(std::string& out, std::string_view text) {
    out += comtrade::visibleText(text);
}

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
        out += kRotationKey;
        for (const LeadingColumn& column : layout_.trailing) {
            out += ',';
            appendCsvField(out, column.name);
        }
        out += '\n';
    }

    void appendRow(std::string& out, Cells leading, const SetFigures& figures,
                   Cells trailing) const override {
        appendRowWith(out, leading, figures, kInvalidText, trailing);
    }

    void appendNoSignalRow(std::string& out, Cells leading, const SetFigures& figures,
                           Cells trailing) const override {
        appendRowWith(out, leading, figures, kNoSignalText, trailing);
    }

    void appendEmptyRow(std::string& out, Cells leading, Cells trailing) const override {
        for (const std::string_view value : leading) {
            appendCsvField(out, value);
            out += ',';
        }
        out.append(kResultKeys.size(), ',');
        out += rotationKey(layout_.rotation);
        for (const std::string_view value : trailing) {
            out += ',';
            appendCsvField(out, value);
        }
        out += '\n';
    }

private:
    void appendRowWith(std::string& out, Cells leading, const SetFigures& figures,
                       std::string_view noRatio, Cells trailing) const {
        RowText row(out);
        for (const std::string_view value : leading) {
            row.csvField(value);
            row.character(',');
        }
        for (const auto& value : resultValuesOf(figures)) {
            if (value) {
                row.number(*value, layout_.decimals);
            } else {
                row.text(noRatio);
            }
            row.character(',');
        }
        row.text(rotationKey(layout_.rotation));
        for (std::size_t i = 0; i < trailing.size(); ++i) {
            row.character(',');
            // A number needs no quotes.
            if (layout_.trailing[i].numeric) {
                row.text(trailing[i]);
            } else {
                row.csvField(trailing[i]);
            }
        }
        row.character('\n');
        row.flush();
    }

    RowLayout layout_;
};

// JSON Lines: one object per line, so a reader can stream the rows.
class JsonRowWriter final : public RowWriter {
public:
    explicit JsonRowWriter(RowLayout layout) : layout_(std::move(layout)) {
        for (std::size_t i = 0; i < layout_.leading.size(); ++i) {
            std::string key;
            appendJsonString(key, layout_.leading[i].name);
            leadingKeys_.push_back(key + ':');
        }
        for (const LeadingColumn& column : layout_.trailing) {
            std::string key = ",";
            appendJsonString(key, column.name);
            trailingKeys_.push_back(key + ':');
        }
    }

    void appendHeader(std::string&) const override {}

    void appendRow(std::string& out, Cells leading, const SetFigures& figures,
                   Cells trailing) const override {
        appendRowOf(out, leading, resultValuesOf(figures), trailing);
    }

    void appendNoSignalRow(std::string& out, Cells leading, const SetFigures& figures,
                           Cells trailing) const override {
        appendRowOf(out, leading, resultValuesOf(figures), trailing);
    }

    void appendEmptyRow(std::string& out, Cells leading, Cells trailing) const override {
        appendRowOf(out, leading, {}, trailing);
    }

private:
    static void appendValue(std::string& out, const LeadingColumn& column, std::string_view value) {
        if (!column.numeric) {
            appendJsonString(out, value);
        } else if (value.empty()) {
            out += "null";  // a gap's values
        } else {
            out += value;
        }
    }

    void appendRowOf(std::string& out, Cells leading, const ResultValues& values,
                     Cells trailing) const {
        out += '{';
        for (std::size_t i = 0; i < leading.size(); ++i) {
            out += leadingKeys_[i];
            appendValue(out, layout_.leading[i], leading[i]);
            out += ',';
        }
        RowText row(out);
        for (std::size_t i = 0; i < kResultKeys.size(); ++i) {
            row.character('"');
            row.text(kResultKeys[i]);
            row.text("\":");
            if (values[i]) {
                row.number(*values[i], layout_.decimals);
            } else {
                row.text(kInvalidJson);
            }
            row.character(',');
        }
        row.character('"');
        row.text(kRotationKey);
        row.text("\":\"");
        row.text(rotationKey(layout_.rotation));
        row.character('"');
        row.flush();
        for (std::size_t i = 0; i < trailing.size(); ++i) {
            out += trailingKeys_[i];
            appendValue(out, layout_.trailing[i], trailing[i]);
        }
        out += "}\n";
    }

    RowLayout layout_;
    std::vector<std::string> leadingKeys_;
    std::vector<std::string> trailingKeys_;
};

class TextRowWriter final : public RowWriter {
public:
    explicit TextRowWriter(RowLayout layout)
        : layout_(std::move(layout)),
          width_(std::max<std::size_t>(10, static_cast<std::size_t>(layout_.decimals) + 7)) {
        for (const LeadingColumn& column : layout_.leading) {
            leadingWidths_.push_back(std::max<std::size_t>(column.name.size(), 8));
        }
        for (const LeadingColumn& column : layout_.trailing) {
            trailingWidths_.push_back(std::max<std::size_t>(column.name.size(), 8));
        }
    }

    void appendHeader(std::string& out) const override {
        out += "Sequence components, rotation ";
        out += rotationName(layout_.rotation);
        out += ", ";
        out += layout_.reference;
        out += "\n";
        for (std::size_t i = 0; i < layout_.leading.size(); ++i) {
            if (i > 0) {
                out += "  ";
            }
            const std::size_t start = out.size();
            appendVisible(out, layout_.leading[i].name);
            padLeft(out, start, leadingWidths_[i]);
        }
        for (const std::string_view label : kResultLabels) {
            out += "  ";
            const std::size_t start = out.size();
            out += label;
            padLeft(out, start, width_);
        }
        for (std::size_t i = 0; i < layout_.trailing.size(); ++i) {
            out += "  ";
            const std::size_t start = out.size();
            appendVisible(out, layout_.trailing[i].name);
            padLeft(out, start, trailingWidths_[i]);
        }
        out += '\n';
    }

    void appendRow(std::string& out, Cells leading, const SetFigures& figures,
                   Cells trailing) const override {
        appendRowWith(out, leading, figures, kInvalidText, trailing);
    }

    void appendNoSignalRow(std::string& out, Cells leading, const SetFigures& figures,
                           Cells trailing) const override {
        appendRowWith(out, leading, figures, kNoSignalText, trailing);
    }

    void appendEmptyRow(std::string& out, Cells leading, Cells trailing) const override {
        appendLeading(out, leading);
        for (std::size_t i = 0; i < kResultKeys.size(); ++i) {
            out += "  ";
            const std::size_t start = out.size();
            out += kNoValue;
            padLeft(out, start, width_);
        }
        appendTrailing(out, trailing);
        out += '\n';
    }

private:
    void appendRowWith(std::string& out, Cells leading, const SetFigures& figures,
                       std::string_view noRatio, Cells trailing) const {
        appendLeading(out, leading);
        const ResultValues values = resultValuesOf(figures);
        RowText row(out);
        for (std::size_t i = 0; i < kResultKeys.size(); ++i) {
            row.text("  ");
            if (values[i]) {
                row.alignedNumber(*values[i], layout_.decimals,
                                  snappedAt(figures.components, i) ? kSnapMark : "", width_);
            } else {
                // Aligned by what shows: a dash of three bytes takes one column.
                row.alignedText(noRatio,
                                width_ + (noRatio == kNoSignalText ? noRatio.size() - 1 : 0));
            }
        }
        row.flush();
        appendTrailing(out, trailing);
        out += '\n';
    }

    void appendTrailing(std::string& out, Cells trailing) const {
        for (std::size_t i = 0; i < trailing.size(); ++i) {
            out += "  ";
            const std::size_t start = out.size();
            appendVisible(out, trailing[i].empty() ? kNoValue : trailing[i]);
            padLeft(out, start, trailingWidths_[i]);
        }
    }

    void appendLeading(std::string& out, Cells leading) const {
        for (std::size_t i = 0; i < leading.size(); ++i) {
            if (i > 0) {
                out += "  ";
            }
            const std::size_t start = out.size();
            appendVisible(out, leading[i]);
            padLeft(out, start, leadingWidths_[i]);
        }
    }

    RowLayout layout_;
    std::size_t width_;
    std::vector<std::size_t> leadingWidths_;
    std::vector<std::size_t> trailingWidths_;
};

}  // namespace

std::string_view rotationName(PhaseRotation rotation) {
    return rotation == PhaseRotation::ABC ? "A-B-C" : "A-C-B";
}

std::unique_ptr<RowWriter> makeRowWriter(RowFormat format, RowLayout layout) {
    switch (format) {
        case RowFormat::Csv:
            return std::make_unique<CsvRowWriter>(std::move(layout));
        case RowFormat::Json:
            return std::make_unique<JsonRowWriter>(std::move(layout));
        case RowFormat::Text:
            break;
    }
    return std::make_unique<TextRowWriter>(std::move(layout));
}

}  // namespace trivane
