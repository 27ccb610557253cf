// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/results/result_figures.h"

#include <optional>

#include "engine/set_figures.h"
#include "formats/figure_list.h"
#include "platform/result_format.h"

namespace trivane::app {

using trivane::platform::formatTwoDecimals;

// Turns a calculation into rows of display text and into the set its diagram is drawn from. The
// figures come from the engine as one ordered list, and each passes through the row helper for
// phasors or ratios; the copied table uses the same helpers, so both show numbers alike.
QStringList phasorRow(const QString& name, const Phasor& p) {
    return {name, formatTwoDecimals(p.magnitude), formatTwoDecimals(p.angleDegrees)};
}

// Both outcomes give three cells, which keeps the columns aligned. The percentage is made from the
// unrounded ratio: 0.0512 reads 0.05 and 5.12 %.
QStringList ratioRow(const QString& name, const std::optional<double>& ratio) {
    if (!ratio) {
        return {name, QString::fromUtf8(kInvalidText), QString()};
    }
    return {name, formatTwoDecimals(*ratio),
            formatTwoDecimals(toPercent(*ratio)) + QStringLiteral(" %")};
}

DiagramSet diagramSetOf(const ShownCalculation& calculation) {
    // Phasors and phases both stay in the order the engine used, so entry i of one belongs to
    // entry i of the other.
    return {calculation.ordered.phasors, calculation.ordered.phases, calculation.components,
            DiagramReference::Leading, 2};
}

QList<QStringList> diagramFigures(const ShownCalculation& calculation) {
    return diagramFigures(calculation.ordered.phasors, calculation.components);
}

QList<QStringList> diagramFigures(const std::array<Phasor, 3>& phases,
                                  const SequenceComponents& c) {
    const FigureList list = figureListOf(figuresOf(phases, c));
    QList<QStringList> rows{
        {QString(), QStringLiteral("Magnitude"), QStringLiteral("Angle (degrees)")}};
    for (const ComponentFigure& figure : list.components) {
        rows.push_back(phasorRow(QString::fromUtf8(figure.label), figure.value));
    }
    rows.push_back({QString(), QStringLiteral("Ratio"), QStringLiteral("Percent")});
    for (const RatioFigure& figure : list.ratios) {
        rows.push_back(ratioRow(QString::fromUtf8(figure.label), figure.ratio));
    }
    return rows;
}

}  // namespace trivane::app
