// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QScrollArea>

class QLabel;

namespace trivane::app {

class RecordView;

/// Each analog channel's sample at the cursor and, where there is a
/// reference cursor, at it and the difference; below them, what each channel
/// of the panes in view does between the two cursors.
class SamplesPanel : public QScrollArea {
    Q_OBJECT
public:
    SamplesPanel(RecordView& record, QWidget* parent);

    /// The table as shown, one row per channel, cells tab-separated.
    QString valuesText() const;
    /// The measures between the cursors as shown, a heading first; empty
    /// without a reference cursor.
    QString measuresText() const;

private:
    void showValues();

    RecordView& record_;
    QLabel* values_;
};

}  // namespace trivane::app
