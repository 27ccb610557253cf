// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/figure_rows.h"

#include <algorithm>

#include "comtrade/text_fields.h"

namespace trivane {
namespace {

constexpr std::string_view kNoValue = "-";
// Room for a figure of the usual size beside its heading.
constexpr std::size_t kNumberWidth = 10;
constexpr std::size_t kTextWidth = 8;

}  // namespace

FigureRows::FigureRows(RowFormat format, std::vector<FigureColumn> columns, int decimals)
    : format_(format), columns_(std::move(columns)), decimals_(decimals) {
    for (const FigureColumn& column : columns_) {
        widths_.push_back(std::max(column.name.size(), column.text ? kTextWidth : kNumberWidth));
        std::string key = keys_.empty() ? "{" : ",";
        appendJsonString(key, column.name);
        keys_.push_back(key + ":");
    }
}

void FigureRows::appendHeader(std::string& out) const {
    if (format_ == RowFormat::Json) {
        return;
    }
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const FigureColumn& column = columns_[i];
        if (format_ == RowFormat::Csv) {
            out += i > 0 ? "," : "";
            appendCsvField(out, column.name);
            continue;
        }
        out += i > 0 ? "  " : "";
        const std::size_t pad = widths_[i] - std::min(widths_[i], column.name.size());
        if (!column.text) {
            out.append(pad, ' ');
        }
        out += column.name;
        if (column.text && i + 1 < columns_.size()) {
            out.append(pad, ' ');
        }
    }
    out += '\n';
}

void FigureRows::appendRow(std::string& out, std::span<const FigureCell> cells) const {
    RowText row(out);
    for (std::size_t i = 0; i < columns_.size() && i < cells.size(); ++i) {
        const FigureColumn& column = columns_[i];
        const FigureCell& cell = cells[i];
        const int places = column.decimals >= 0 ? column.decimals : decimals_;
        const ResultValue value{cell.number.value_or(0.0), column.percent};
        switch (format_) {
            case RowFormat::Csv:
                if (i > 0) {
                    row.character(',');
                }
                if (column.text) {
                    row.csvField(cell.text);
                } else if (cell.number) {
                    row.number(value, places);
                }
                break;
            case RowFormat::Json:
                row.text(keys_[i]);
                if (column.text) {
                    row.flush();
                    appendJsonString(out, cell.text);
                } else if (cell.number) {
                    row.number(value, places);
                } else {
                    row.text("null");
                }
                break;
            case RowFormat::Text:
                if (i > 0) {
                    row.text("  ");
                }
                if (column.text) {
                    const std::string visible = comtrade::visibleText(cell.text);
                    row.text(visible);
                    if (i + 1 < columns_.size() && visible.size() < widths_[i]) {
                        row.text(std::string(widths_[i] - visible.size(), ' '));
                    }
                } else if (cell.number) {
                    row.alignedNumber(value, places, "", widths_[i]);
                } else {
                    row.alignedText(kNoValue, widths_[i]);
                }
                break;
        }
    }
    if (format_ == RowFormat::Json) {
        row.character('}');
    }
    row.character('\n');
    row.flush();
}

}  // namespace trivane
