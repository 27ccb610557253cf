// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QLabel;

namespace trivane::app {

class PhasorDiagramView;
class RecordView;

/// The chosen group's window at the cursor: its heading, the phasor diagram
/// and, for a place of its own (a tab), the table of its figures; or where
/// there are none, why.
class FiguresPanel : public QWidget {
    Q_OBJECT
public:
    FiguresPanel(RecordView& record, QWidget* parent);

    const PhasorDiagramView& diagram() const { return *diagram_; }
    /// The table of figures, to be laid out apart from the diagram; this
    /// panel fills it.
    QWidget* table() const;
    /// The figures as shown, one row per line, cells tab-separated; empty
    /// where the cursor's window has none.
    QString figuresText() const;

private:
    void showFigures();

    RecordView& record_;
    QLabel* heading_;
    PhasorDiagramView* diagram_;
    QList<QStringList> figures_;
};

}  // namespace trivane::app
