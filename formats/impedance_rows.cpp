// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/impedance_rows.h"

#include <algorithm>
#include <numbers>

#include "comtrade/text_fields.h"
#include "formats/result_fields.h"
#include "formats/window_table.h"

namespace trivane::recording {
namespace {

// Wide enough for a column's name and most impedances a record shows.
constexpr std::size_t kValueWidth = 11;
constexpr std::size_t kTimeWidth = 12;

void padded(std::string& out, std::string_view text, std::size_t width) {
    out.append(text.size() < width ? width - text.size() : 0, ' ');
    out += text;
}

std::string fixed(double value, int decimals) {
    std::string text;
    appendResultNumber(text, value, decimals);
    return text;
}

}  // namespace

std::string compensationText(const analysis::GroundCompensation& compensation) {
    if (compensation.separate()) {
        return "RE/RL " + fixed(compensation.reRl(), 3) + ", XE/XL " +
               fixed(compensation.xeXl(), 3);
    }
    const std::complex<double> k0 = compensation.k0();
    return "k0 " + fixed(std::abs(k0), 3) + "\u2220" +
           fixed(std::arg(k0) * 180.0 / std::numbers::pi, 1) + "\u00B0";
}

std::vector<std::string> impedanceColumns() {
    std::vector<std::string> columns{"time_s", "group"};
    for (const analysis::Loop loop : analysis::kLoops) {
        std::string name(analysis::loopName(loop));
        std::transform(name.begin(), name.end(), name.begin(),
                       [](char c) { return static_cast<char>(c - 'A' + 'a'); });
        columns.push_back("z_" + name + "_r_ohm");
        columns.push_back("z_" + name + "_x_ohm");
    }
    return columns;
}

ImpedanceRows::ImpedanceRows(RowFormat format, std::vector<std::string> groups, int decimals)
    : format_(format),
      columns_(impedanceColumns()),
      groups_(std::move(groups)),
      decimals_(decimals) {
    for (std::string& name : groups_) {
        name = comtrade::visibleText(name);
        groupWidth_ = std::max(groupWidth_, name.size());
    }
}

void ImpedanceRows::appendHeader(std::string& out) const {
    const std::vector<std::string>& columns = columns_;
    if (format_ == RowFormat::Csv) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            out += i > 0 ? "," : "";
            out += columns[i];
        }
        out += '\n';
    } else if (format_ == RowFormat::Text) {
        padded(out, columns[0], kTimeWidth);
        out += "  ";
        out += columns[1];
        out.append(groupWidth_ - columns[1].size(), ' ');
        for (std::size_t i = 2; i < columns.size(); ++i) {
            out += ' ';
            padded(out, columns[i], kValueWidth);
        }
        out += '\n';
    }
}

void ImpedanceRows::appendRow(std::string& out, const analysis::LoopWindow& window) const {
    const std::string& group = window.source < groups_.size() ? groups_[window.source] : "";
    std::string time;
    appendResultNumber(time, window.seconds, kTimeDecimals);
    switch (format_) {
        case RowFormat::Csv:
            out += time;
            out += ',';
            appendCsvField(out, group);
            for (const auto& z : window.impedances) {
                out += ',';
                if (z) {
                    appendResultNumber(out, z->real(), decimals_);
                }
                out += ',';
                if (z) {
                    appendResultNumber(out, z->imag(), decimals_);
                }
            }
            out += '\n';
            return;
        case RowFormat::Json: {
            out += "{\"time_s\":";
            out += time;
            out += ",\"group\":";
            appendJsonString(out, group);
            for (std::size_t l = 0; l < window.impedances.size(); ++l) {
                const auto& z = window.impedances[l];
                for (std::size_t part = 0; part < 2; ++part) {
                    out += ",\"";
                    out += columns_[2 + 2 * l + part];
                    out += "\":";
                    if (z) {
                        appendResultNumber(out, part == 0 ? z->real() : z->imag(), decimals_);
                    } else {
                        out += "null";
                    }
                }
            }
            out += "}\n";
            return;
        }
        case RowFormat::Text: {
            padded(out, time, kTimeWidth);
            out += "  ";
            out += group;
            out.append(groupWidth_ - group.size(), ' ');
            std::string value;
            for (const auto& z : window.impedances) {
                for (std::size_t part = 0; part < 2; ++part) {
                    value.clear();
                    if (z) {
                        appendResultNumber(value, part == 0 ? z->real() : z->imag(), decimals_);
                    } else {
                        value.push_back('-');
                    }
                    out += ' ';
                    padded(out, value, kValueWidth);
                }
            }
            out += '\n';
            return;
        }
    }
}

}  // namespace trivane::recording
