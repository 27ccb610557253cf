// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QStringList>

#include "app/shown_calculation.h"

class QMimeData;
class TGUI_F;

namespace trivane::app {

/// Rows of cells; a row's first cell names it, and an empty row parts the
/// components from the ratios.
using ResultsTable = QList<QStringList>;

/// The inputs as the last Calculate used them (phases A, B and C, angles
/// folded) and every result, each number as the window shows it.
ResultsTable resultsTable(const TGUI_F& window, const ShownCalculation& calculation);

/// The table as tab-separated text (a spreadsheet takes it as cells) and as
/// an HTML table (a word processor takes it as a table).
QMimeData* resultsMimeData(const ResultsTable& table);

}  // namespace trivane::app
