// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/record_texts.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "platform/result_format.h"

namespace trivane::app {

QString recordText(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

QString milliseconds(double seconds) {
    return platform::withDecimalSeparator(QString::number(seconds * 1000.0, 'f', 3));
}

QString plainValueText(double value, double resolution) {
    if (!std::isfinite(value)) {
        return QStringLiteral("missing");
    }
    if (!(resolution > 0.0)) {
        return QString::number(value, 'g', 6);
    }
    // As many decimals as the step has, and no more: a value of whole steps
    // reads as the record holds it, not as a·x + b rounds in binary.
    const int decimals =
        std::clamp(static_cast<int>(std::ceil(-std::log10(resolution) - 1e-9)), 0, 9);
    const QString text = QString::number(value, 'f', decimals);
    return text.toDouble() == 0.0 ? QString::number(0.0, 'f', decimals) : text;
}

QString valueText(double value, double resolution) {
    return platform::withDecimalSeparator(plainValueText(value, resolution));
}

QString hertz(double value) {
    return platform::withDecimalSeparator(QString::number(value, 'g', 10)) + QStringLiteral(" Hz");
}

QString unitOf(const recording::ChannelGroup& group, const comtrade::RecordConfig& config) {
    return recordText(config.analog[group.channels[0]].unit);
}

QString groupLabel(const recording::ChannelGroup& group, const comtrade::RecordConfig& config) {
    QStringList names;
    for (const std::size_t channel : group.channels) {
        names << recordText(config.analog[channel].name);
    }
    return QStringLiteral("%1 (%2)").arg(recordText(group.name), names.join(QStringLiteral(", ")));
}

QString filterName(recording::PhasorFilter filter) {
    switch (filter) {
        case recording::PhasorFilter::HalfCycle:
            return QStringLiteral("Half-cycle DFT");
        case recording::PhasorFilter::Cosine:
            return QStringLiteral("Cosine filter");
        case recording::PhasorFilter::FullCycle:
            break;
    }
    return QStringLiteral("Full-cycle DFT");
}

QString basisName(comtrade::ValueBasis basis) {
    switch (basis) {
        case comtrade::ValueBasis::Primary:
            return QStringLiteral("Primary");
        case comtrade::ValueBasis::Secondary:
            return QStringLiteral("Secondary");
        case comtrade::ValueBasis::AsRecorded:
            break;
    }
    return QStringLiteral("As recorded");
}

}  // namespace trivane::app
