// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/group_channels.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "comtrade/text_fields.h"
#include "recording/window_assembly.h"

namespace trivane::analysis {
namespace {

// The ratio the sample decoder applies to reach `basis` from what a channel
// records.
double ratioTo(const comtrade::AnalogChannel& channel, comtrade::ValueBasis basis) {
    if (basis == comtrade::ValueBasis::AsRecorded || !channel.primary || !channel.secondary) {
        return 1.0;
    }
    const bool wantPrimary = basis == comtrade::ValueBasis::Primary;
    if ((channel.scaling == comtrade::Scaling::Primary) == wantPrimary) {
        return 1.0;
    }
    return wantPrimary ? *channel.primary / *channel.secondary
                       : *channel.secondary / *channel.primary;
}

std::string lowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// "I" for "V", "Line1 I" for "Line1 V": the current group's name with one of
// its I's in the voltage's letter.
bool namedAlike(const std::string& current, const std::string& voltage) {
    if (current.size() != voltage.size()) {
        return false;
    }
    const std::string c = lowerCase(current);
    const std::string v = lowerCase(voltage);
    for (std::size_t i = 0; i < c.size(); ++i) {
        if (c[i] == 'i' && (v[i] == 'v' || v[i] == 'u') && c.substr(0, i) == v.substr(0, i) &&
            c.substr(i + 1) == v.substr(i + 1)) {
            return true;
        }
    }
    return false;
}

}  // namespace

double resolutionFloor(const comtrade::RecordConfig& config, const recording::ChannelGroup& group,
                       comtrade::ValueBasis basis, double sampleScale) {
    if (config.format == comtrade::DataFormat::Float32) {
        return 0.0;
    }
    double step = 0.0;
    for (const std::size_t c : group.channels) {
        const comtrade::AnalogChannel& channel = config.analog[c];
        step = std::max(step, std::abs(channel.multiplier) * ratioTo(channel, basis));
    }
    return recording::WindowAssembly::kNoSignalSteps * step * std::abs(sampleScale);
}

std::optional<std::size_t> pairedVoltageGroup(const std::vector<recording::ChannelGroup>& groups,
                                              std::size_t current) {
    std::optional<std::size_t> first;
    std::optional<std::size_t> sameCircuit;
    // Only a circuit the group's channels share names a place: a field that
    // numbers or repeats each channel pairs nothing.
    const std::string& circuit = groups[current].circuit;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (groups[g].quantity != recording::Quantity::Voltage) {
            continue;
        }
        if (namedAlike(groups[current].name, groups[g].name)) {
            return g;
        }
        if (!first) {
            first = g;
        }
        if (!sameCircuit && !circuit.empty() && groups[g].circuit == circuit) {
            sameCircuit = g;
        }
    }
    if (sameCircuit) {
        return sameCircuit;
    }
    const auto count = [&](recording::Quantity quantity) {
        return std::count_if(groups.begin(), groups.end(), [&](const recording::ChannelGroup& g) {
            return g.quantity == quantity;
        });
    };
    if (count(recording::Quantity::Voltage) == 1 && count(recording::Quantity::Current) == 1) {
        return first;
    }
    return std::nullopt;
}

double unitScale(std::string_view unit) {
    unit = comtrade::trimmed(unit);
    if (unit.size() < 2) {
        return 1.0;
    }
    switch (unit.front()) {
        case 'k':
        case 'K':
            return 1e3;
        case 'M':
            return 1e6;
        case 'm':
            return 1e-3;
        default:
            return 1.0;
    }
}

}  // namespace trivane::analysis
