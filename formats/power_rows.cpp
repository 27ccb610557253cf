// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/power_rows.h"

#include "formats/window_table.h"

namespace trivane::recording {
namespace {

constexpr const char* kEffective[] = {"p_active", "p_harmonic", "s_arithmetic", "se",  "se1", "sen",
                                      "p1_pos",   "q1_pos",     "s1_pos",       "su1", "dei", "dev",
                                      "seh",      "pf_e",       "pf1_pos"};

std::vector<FigureColumn> columns() {
    std::vector<FigureColumn> columns{{"time_s", false, kTimeDecimals}, {"group", true}};
    for (const char* phase : {"a", "b", "c", "total"}) {
        for (const char* figure : {"p", "q", "s", "pf"}) {
            columns.push_back({std::string(figure) + "_" + phase});
        }
    }
    for (const char* name : kEffective) {
        columns.push_back({name});
    }
    columns.push_back({"power_unit", true});
    return columns;
}

}  // namespace

PowerRows::PowerRows(RowFormat format, const EstimateRun& analysis,
                     const std::vector<analysis::PowerPair>& pairs, int decimals)
    : rows_(format, columns(), decimals) {
    for (const analysis::PowerPair& pair : pairs) {
        groupNames_.push_back(analysis.groups()[pair.current].name);
        units_.push_back(pair.unit.name);
    }
    cells_.resize(rows_.columns().size());
}

void PowerRows::appendWindow(std::string& out, const analysis::PowerWindow& window) const {
    std::size_t i = 0;
    cells_[i++] = {window.seconds, {}};
    cells_[i++] = {std::nullopt, groupNames_[window.pair]};
    const auto put = [&](std::optional<double> value) {
        cells_[i++] = {window.figures ? value : std::nullopt, {}};
    };
    const analysis::PowerFigures f = window.figures.value_or(analysis::PowerFigures{});
    for (const analysis::PhasePower& phase : {f.phases[0], f.phases[1], f.phases[2], f.total}) {
        put(phase.p);
        put(phase.q);
        put(phase.s);
        put(phase.pf);
    }
    for (const double value :
         {f.active, f.harmonicActive, f.apparent, f.se, f.se1, f.seN, f.s1Positive.real(),
          f.s1Positive.imag(), std::abs(f.s1Positive), f.su1, f.deI, f.deV, f.seH}) {
        put(value);
    }
    put(f.pfEffective);
    put(f.pfPositiveSequence);
    cells_[i++] = {std::nullopt, units_[window.pair]};
    rows_.appendRow(out, cells_);
}

}  // namespace trivane::recording
