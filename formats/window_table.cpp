// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/window_table.h"

#include <array>
#include <string_view>

#include "comtrade/text_fields.h"

namespace trivane::recording {

std::vector<LeadingColumn> windowColumns() {
    std::vector<LeadingColumn> columns{{"time_s", true}, {"group", false}};
    for (const char* phase : {"a", "b", "c"}) {
        columns.push_back({std::string(phase) + "_magnitude", true});
        columns.push_back({std::string(phase) + "_angle_deg", true});
    }
    return columns;
}

std::vector<LeadingColumn> windowTrailingColumns() {
    return {{"frequency_hz", true}};
}

WindowRows::WindowRows(RowFormat format, const EstimateRun& analysis, int decimals)
    : decimals_(decimals) {
    for (const ChannelGroup& group : analysis.groups()) {
        groupNames_.push_back(group.name);
    }
    RowLayout layout{decimals, windowColumns(), analysis.settings().rotation,
                     "angles from channel " +
                         comtrade::visibleText(
                             analysis.source().config.analog[analysis.referenceChannel()].name),
                     windowTrailingColumns()};
    writer_ = makeRowWriter(format, std::move(layout));
}

void WindowRows::appendRow(std::string& out, const GroupWindow& window) const {
    // The cells go into one buffer first and are viewed only once it is whole.
    constexpr std::size_t kCells = 9;  // eight leading, the frequency trailing
    std::string cells;
    std::array<std::size_t, kCells + 1> ends{};
    appendResultNumber(cells, static_cast<long double>(window.seconds), kTimeDecimals);
    ends[1] = cells.size();
    if (window.group < groupNames_.size()) {
        cells += groupNames_[window.group];
    }
    ends[2] = cells.size();
    for (std::size_t p = 0; p < 3; ++p) {
        if (window.values) {
            appendResultNumber(cells, static_cast<long double>(window.values->phases[p].magnitude),
                               decimals_);
        }
        ends[3 + 2 * p] = cells.size();
        if (window.values) {
            appendResultNumber(
                cells, static_cast<long double>(window.values->phases[p].angleDegrees), decimals_);
        }
        ends[4 + 2 * p] = cells.size();
    }
    if (window.frequency.hz) {
        // Every window has one: the short routine first, as the row's own
        // numbers are written.
        std::array<char, kShortDecimalRoom> text;
        const char* end = writeShortDecimal(text.data(), *window.frequency.hz, kFrequencyDecimals);
        if (end != nullptr) {
            cells.append(text.data(), static_cast<std::size_t>(end - text.data()));
        } else {
            appendResultNumber(cells, static_cast<long double>(*window.frequency.hz),
                               kFrequencyDecimals);
        }
    }
    ends[kCells] = cells.size();
    std::array<std::string_view, kCells> views;
    for (std::size_t i = 0; i < kCells; ++i) {
        views[i] = std::string_view(cells).substr(ends[i], ends[i + 1] - ends[i]);
    }
    const RowWriter::Cells leading(views.data(), kCells - 1);
    const RowWriter::Cells trailing(views.data() + kCells - 1, 1);
    if (window.values && window.values->noSignal) {
        writer_->appendNoSignalRow(out, leading, window.values->figures, trailing);
    } else if (window.values) {
        writer_->appendRow(out, leading, window.values->figures, trailing);
    } else {
        writer_->appendEmptyRow(out, leading, trailing);
    }
}

}  // namespace trivane::recording
