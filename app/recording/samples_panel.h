// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QScrollArea>

class QLabel;

namespace trivane::app {

class RecordView;

/// Each analog channel's sample at the cursor and, where there is a
/// reference cursor, at it and the difference.
class SamplesPanel : public QScrollArea {
    Q_OBJECT
public:
    SamplesPanel(RecordView& record, QWidget* parent);

    /// The table as shown, one row per channel, cells tab-separated.
    QString valuesText() const;

private:
    void showValues();

    RecordView& record_;
    QLabel* values_;
};

}  // namespace trivane::app
