// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/value_basis.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "app/recording/record_texts.h"

namespace trivane::app {

using comtrade::ValueBasis;
using recording::Quantity;

bool ratioApplies(const comtrade::AnalogChannel& channel) {
    static const QStringList kUnits{QStringLiteral("a"),    QStringLiteral("ka"),
                                    QStringLiteral("ma"),   QStringLiteral("v"),
                                    QStringLiteral("kv"),   QStringLiteral("mv"),
                                    QStringLiteral("amp"),  QStringLiteral("amps"),
                                    QStringLiteral("volt"), QStringLiteral("volts")};
    const QString unit = recordText(channel.unit).trimmed().toLower();
    if (!kUnits.contains(unit)) {
        return false;
    }
    // "VDC", "V DC", "IDC2": a direct voltage or current is measured through
    // no instrument transformer.
    static const QRegularExpression kDirect(QStringLiteral("(^|[^a-z])[iuv]?dc([^a-z]|$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return !kDirect.match(recordText(channel.name)).hasMatch() &&
           !kDirect.match(recordText(channel.unit)).hasMatch();
}

std::vector<std::size_t> channelsLackingRatio(const recording::RecordingSession& session,
                                              const std::vector<std::size_t>& shown,
                                              ValueBasis basis) {
    const auto& analog = session.readConfig().analog;
    std::vector<bool> asked(analog.size(), false);
    for (const recording::ChannelGroup& group : session.groups()) {
        for (const std::size_t channel : group.channels) {
            asked[channel] = true;
        }
    }
    for (const std::size_t channel : shown) {
        asked[channel] = asked[channel] || ratioApplies(analog[channel]);
    }
    std::vector<std::size_t> lacking;
    for (std::size_t c = 0; c < analog.size(); ++c) {
        if (asked[c] && !session.valueFactor(c, basis)) {
            lacking.push_back(c);
        }
    }
    return lacking;
}

std::optional<double> ohmsFactor(const recording::RecordingSession& session, ValueBasis from) {
    const ValueBasis to = session.basis();
    if (from == to) {
        return 1.0;
    }
    const auto change = [&](std::size_t channel) -> std::optional<double> {
        const std::optional<double> before = session.valueFactor(channel, from);
        const std::optional<double> after = session.valueFactor(channel, to);
        if (!before || !after) {
            return std::nullopt;
        }
        return *after / *before;
    };
    std::optional<double> found;
    for (const recording::ChannelGroup& voltage : session.groups()) {
        if (voltage.quantity != Quantity::Voltage) {
            continue;
        }
        for (const recording::ChannelGroup& current : session.groups()) {
            if (current.quantity != Quantity::Current) {
                continue;
            }
            const std::optional<double> v = change(voltage.channels[0]);
            const std::optional<double> i = change(current.channels[0]);
            if (!v || !i) {
                return std::nullopt;
            }
            const double factor = *v / *i;
            if (found && std::abs(factor - *found) > 1e-9 * std::abs(*found)) {
                return std::nullopt;
            }
            found = factor;
        }
    }
    // Without a voltage and a current group nothing is located; the line
    // stands as entered.
    return found.value_or(1.0);
}

}  // namespace trivane::app
