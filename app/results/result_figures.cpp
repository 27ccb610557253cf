// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/results/result_figures.h"

#include <optional>

#include "engine/unbalance_definitions.h"
#include "platform/result_format.h"

namespace trivane::app {

using trivane::platform::formatTwoDecimals;

QStringList phasorRow(const QString& name, const Phasor& p) {
    return {name, formatTwoDecimals(p.magnitude), formatTwoDecimals(p.angleDegrees)};
}

QStringList ratioRow(const QString& name, const std::optional<double>& ratio) {
    if (!ratio) {
        return {name, QStringLiteral("Invalid"), QString()};
    }
    return {name, formatTwoDecimals(*ratio),
            formatTwoDecimals(toPercent(*ratio)) + QStringLiteral(" %")};
}

DiagramSet diagramSetOf(const ShownCalculation& calculation) {
    return {calculation.ordered.phasors, calculation.ordered.phases, calculation.components,
            DiagramReference::Leading, 2};
}

QList<QStringList> diagramFigures(const ShownCalculation& calculation) {
    return diagramFigures(calculation.ordered.phasors, calculation.components);
}

QList<QStringList> diagramFigures(const std::array<Phasor, 3>& phases,
                                  const SequenceComponents& c) {
    return {
        {QString(), QStringLiteral("Magnitude"), QStringLiteral("Angle (degrees)")},
        phasorRow(QStringLiteral("I0"), c.zero),
        phasorRow(QStringLiteral("I1"), c.positive),
        phasorRow(QStringLiteral("I2"), c.negative),
        phasorRow(QStringLiteral("3I0"), threeI0(c)),
        phasorRow(QStringLiteral("3I2"), threeI2(c)),
        {QString(), QStringLiteral("Ratio"), QStringLiteral("Percent")},
        ratioRow(QStringLiteral("Unbalance"), c.unbalance),
        ratioRow(QStringLiteral("IEC factor |I2|/|I1|"), c.voltageUnbalance),
        ratioRow(QStringLiteral("|I0|/|I1|"), c.zeroToPositive),
        ratioRow(QStringLiteral("NEMA LVUR"),
                 lineVoltageUnbalance(phases[0], phases[1], phases[2])),
        ratioRow(QStringLiteral("IEEE PVUR"),
                 phaseVoltageUnbalance(phases[0], phases[1], phases[2])),
    };
}

}  // namespace trivane::app
