// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/voltage_references.h"

#include <cmath>

#include "analysis/group_channels.h"

namespace trivane::analysis {
namespace {

constexpr double kLowestLineRating = 100.0;  // volts, secondary, between phases
constexpr double kHighestLineRating = 120.0;
constexpr double kAgreement = 1e-3;

// The secondary rating between phases that `secondary` stands for, if it is
// one: written between phases, or phase to neutral.
std::optional<double> lineRating(double secondary) {
    const double tolerance = 1e-3 * secondary;
    if (secondary >= kLowestLineRating - tolerance && secondary <= kHighestLineRating + tolerance) {
        return secondary;
    }
    const double between = secondary * std::sqrt(3.0);
    if (between >= kLowestLineRating * (1.0 - 1e-2) &&
        between <= kHighestLineRating * (1.0 + 1e-2)) {
        return between;
    }
    return std::nullopt;
}

}  // namespace

std::optional<double> nominalPhaseVoltage(const comtrade::RecordConfig& config,
                                          const recording::ChannelGroup& group,
                                          comtrade::ValueBasis basis) {
    std::optional<double> agreed;
    for (const std::size_t c : group.channels) {
        const comtrade::AnalogChannel& channel = config.analog[c];
        if (!channel.primary || !channel.secondary || !(*channel.primary > 0.0) ||
            !(*channel.secondary > 0.0)) {
            return std::nullopt;
        }
        const auto secondaryLine = lineRating(*channel.secondary);
        if (!secondaryLine || !(*channel.primary > *channel.secondary)) {
            return std::nullopt;
        }
        const bool primaryValues = basis == comtrade::ValueBasis::Primary ||
                                   (basis == comtrade::ValueBasis::AsRecorded &&
                                    channel.scaling == comtrade::Scaling::Primary);
        // The secondary rating is in volts; the primary one in volts too.
        const double line =
            primaryValues ? *secondaryLine * *channel.primary / *channel.secondary : *secondaryLine;
        const double phase = line / std::sqrt(3.0) / unitScale(channel.unit);
        if (agreed && std::abs(phase - *agreed) > kAgreement * *agreed) {
            return std::nullopt;
        }
        agreed = phase;
    }
    return agreed;
}

}  // namespace trivane::analysis
