// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <optional>

#include "formats/phasor_diagram.h"

namespace trivane::app {

class RecordView;

/// The figures of the chosen group's window at the cursor: what the diagram
/// draws and the table beside it shows, or why there are none.
struct CursorFigures {
    /// The group, its unit and, where the reference channel has no signal,
    /// the channel the angles are from; rich text. Empty without phasors.
    QString heading;
    /// Rows of cells, the first a heading: the phases, the components and
    /// every ratio. Empty where there are no figures.
    QList<QStringList> rows;
    /// What the diagram draws; empty where there are no figures.
    std::optional<DiagramSet> diagram;
    /// Why there are no figures; empty where there are.
    QString none;
};

/// The figures of group `group` at `record`'s cursor; with `withDiagram`,
/// also what the diagram draws (which costs as much again). No phasor is
/// drawn where the window has none, touches missing samples or holds only
/// noise.
CursorFigures cursorFigures(const RecordView& record, std::size_t group, bool withDiagram);

/// Those of the chosen group.
CursorFigures cursorFigures(const RecordView& record, bool withDiagram = true);

}  // namespace trivane::app
