// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QStringList>

#include "app/shown_calculation.h"
#include "engine/phasor_diagram.h"

namespace trivane::app {

/// The diagram of one Calculate, referred to its leading phase.
DiagramSet diagramSetOf(const ShownCalculation& calculation);

/// The figures shown under the diagram, each number as the window shows
/// numbers: a heading row, then I0, I1, I2 and 3I0 with magnitude and angle,
/// then a heading row and the ratios with their percentages.
QList<QStringList> diagramFigures(const ShownCalculation& calculation);

}  // namespace trivane::app
