// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/harmonic_rows.h"

#include "formats/window_table.h"

namespace trivane::recording {
namespace {

// Built up, not added to a literal: GCC 12 warns falsely on "h" + text.
std::string orderName(std::string_view prefix, int order) {
    std::string name(prefix);
    name += std::to_string(order);
    return name;
}

std::vector<FigureColumn> columnsOf(bool oneCycle, bool interharmonics) {
    std::vector<FigureColumn> columns{{"time_s", false, kTimeDecimals}, {"channel", true}};
    const int highest = oneCycle ? analysis::kCycleHighest : analysis::kIecHighest;
    for (int h = 0; h <= highest; ++h) {
        columns.push_back({orderName("h", h)});
    }
    columns.push_back({"thd_percent", false, -1, true});
    if (oneCycle) {
        columns.push_back({"h2_ratio_percent", false, -1, true});
        columns.push_back({"h5_ratio_percent", false, -1, true});
        return columns;
    }
    columns.push_back({"thds_percent", false, -1, true});
    if (interharmonics) {
        for (int h = 0; h < analysis::kIecHighest; ++h) {
            columns.push_back({orderName("ih", h)});
        }
    }
    return columns;
}

}  // namespace

HarmonicRows::HarmonicRows(RowFormat format, const EstimateRun& analysis,
                           const std::vector<std::size_t>& channels, bool oneCycle,
                           bool interharmonics, int decimals)
    : oneCycle_(oneCycle),
      interharmonics_(interharmonics),
      rows_(format, columnsOf(oneCycle, interharmonics), decimals) {
    for (const std::size_t c : channels) {
        names_.push_back(analysis.source().config.analog[c].name);
    }
    cells_.resize(rows_.columns().size());
}

void HarmonicRows::appendWindow(std::string& out, const analysis::HarmonicWindow& window) const {
    for (std::size_t c = 0; c < names_.size(); ++c) {
        std::size_t i = 0;
        cells_[i++] = {window.seconds, {}};
        cells_[i++] = {std::nullopt, names_[c]};
        if (oneCycle_) {
            const analysis::CycleHarmonics& h = window.cycle[c];
            for (const std::optional<double>& rms : h.rms) {
                cells_[i++] = {rms, {}};
            }
            const analysis::HarmonicRatios ratios = analysis::harmonicRatios(h);
            cells_[i++] = {analysis::cycleDistortion(h), {}};
            cells_[i++] = {ratios.second, {}};
            cells_[i++] = {ratios.fifth, {}};
        } else {
            const analysis::IecSpectrum& s = window.iec[c];
            for (const std::optional<double>& subgroup : s.subgroups) {
                cells_[i++] = {subgroup, {}};
            }
            cells_[i++] = {s.thd, {}};
            cells_[i++] = {s.thds, {}};
            if (interharmonics_) {
                for (const std::optional<double>& interharmonic : s.interharmonics) {
                    cells_[i++] = {interharmonic, {}};
                }
            }
        }
        rows_.appendRow(out, cells_);
    }
}

}  // namespace trivane::recording
