// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QStringList>
#include <array>

#include "app/results/shown_calculation.h"

class QMimeData;

namespace trivane::app {

/// Rows of cells; a row's first cell names it, and an empty row parts the
/// components from the ratios.
using ResultsTable = QList<QStringList>;

/// Phases A, B and C (in that order) and their components, each number as
/// the window shows numbers: what Copy Results gives for them. A non-empty
/// `componentOwner` says, in a row of its own below the components, whose
/// components they are.
ResultsTable resultsTable(const std::array<Phasor, 3>& phases, const SequenceComponents& components,
                          const QString& componentOwner = QString());

/// The inputs as the last Calculate used them (phases A, B and C, angles
/// folded) and every result, as the window shows them, saying whose
/// components they are where a phase other than A led.
ResultsTable resultsTable(const ShownCalculation& calculation);

/// The table as tab-separated text (a spreadsheet takes it as cells) and as
/// an HTML table (a word processor takes it as a table).
QMimeData* resultsMimeData(const ResultsTable& table);

}  // namespace trivane::app
