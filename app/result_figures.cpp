// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/result_figures.h"

#include <optional>

#include "engine/unbalance_definitions.h"
#include "platform/result_format.h"

namespace trivane::app {
namespace {

using trivane::platform::formatTwoDecimals;

// Three cells, to stand under the Magnitude and Angle headings of diagramFigures.
QStringList componentRow(const QString& name, const Phasor& p) {
    return {name, formatTwoDecimals(p.magnitude), formatTwoDecimals(p.angleDegrees)};
}

}  // namespace

// A ratio without a value still gives three cells, the last one empty, so the columns stay
// aligned. The percentage is taken from the full ratio, not from its rounded text.
QStringList ratioRow(const QString& name, const std::optional<double>& ratio) {
    if (!ratio) {
        return {name, QStringLiteral("Invalid"), QString()};
    }
    return {name, formatTwoDecimals(*ratio),
            formatTwoDecimals(toPercent(*ratio)) + QStringLiteral(" %")};
}

DiagramSet diagramSetOf(const ShownCalculation& calculation) {
    // Phasors and phases come from the same ordered set, so each phasor keeps the phase that
    // belongs to it; the components are passed on as already calculated.
    return {calculation.ordered.phasors, calculation.ordered.phases, calculation.components,
            DiagramReference::Leading, 2};
}

QList<QStringList> diagramFigures(const ShownCalculation& calculation) {
    const SequenceComponents& c = calculation.components;
    const std::array<Phasor, 3>& phases = calculation.ordered.phasors;
    // The empty first cell marks a heading row, the form rowsHtml turns into header cells. The
    // first three ratios are read from the components, while the last two are worked out here from
    // the phase phasors in their ordered positions.
    return {
        {QString(), QStringLiteral("Magnitude"), QStringLiteral("Angle (degrees)")},
        componentRow(QStringLiteral("I0"), c.zero),
        componentRow(QStringLiteral("I1"), c.positive),
        componentRow(QStringLiteral("I2"), c.negative),
        componentRow(QStringLiteral("3I0"), threeI0(c)),
        componentRow(QStringLiteral("3I2"), threeI2(c)),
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
