// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QStringList>
#include <array>
#include <optional>

#include "app/results/shown_calculation.h"
#include "formats/phasor_diagram.h"

namespace trivane::app {

/// The diagram of one Calculate, referred to its leading phase.
DiagramSet diagramSetOf(const ShownCalculation& calculation);

/// The figures shown under the diagram, each number as the window shows
/// numbers: a heading row, then I0, I1, I2, 3I0 and 3I2 with magnitude and
/// angle, then a heading row and every unbalance ratio with its percentage.
/// A ratio without a denominator reads "Invalid".
QList<QStringList> diagramFigures(const ShownCalculation& calculation);

/// The same figures for any three phases (in any order: no figure depends on
/// which leads) and their components, whose ratios are the ones shown.
QList<QStringList> diagramFigures(const std::array<Phasor, 3>& phases,
                                  const SequenceComponents& components);

/// One phasor row: name, magnitude and angle as the window shows numbers.
QStringList phasorRow(const QString& name, const Phasor& phasor);

/// One ratio row: name, ratio and percentage as the window shows its
/// unbalance, or "Invalid" and nothing.
QStringList ratioRow(const QString& name, const std::optional<double>& ratio);

}  // namespace trivane::app
