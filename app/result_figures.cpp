// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/result_figures.h"

#include <cstddef>

#include "platform/result_format.h"

namespace trivane::app {
namespace {

using trivane::platform::formatTwoDecimals;

QStringList componentRow(const QString& name, const Phasor& p) {
    return {name, formatTwoDecimals(p.magnitude), formatTwoDecimals(p.angleDegrees)};
}

}  // namespace

DiagramSet diagramSetOf(const ShownCalculation& calculation) {
    DiagramSet set;
    set.phasors = calculation.phasors;
    for (std::size_t i = 0; i < set.phases.size(); ++i) {
        set.phases[i] = static_cast<Phase>((static_cast<std::size_t>(calculation.leading) + i) % 3);
    }
    set.components = calculation.components;
    set.reference = DiagramReference::Leading;
    set.decimals = 2;
    return set;
}

QList<QStringList> diagramFigures(const ShownCalculation& calculation) {
    const SequenceComponents& c = calculation.components;
    QList<QStringList> rows;
    rows.push_back({QString(), QStringLiteral("Magnitude"), QStringLiteral("Angle (degrees)")});
    rows.push_back(componentRow(QStringLiteral("I0"), c.zero));
    rows.push_back(componentRow(QStringLiteral("I1"), c.positive));
    rows.push_back(componentRow(QStringLiteral("I2"), c.negative));
    rows.push_back(
        componentRow(QStringLiteral("3I0"), {3.0 * c.zero.magnitude, c.zero.angleDegrees}));
    return rows;
}

}  // namespace trivane::app
