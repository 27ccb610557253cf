// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QScrollArea>

class QLabel;

namespace trivane::app {

class RecordView;

/// What the record says of itself, at the top of its window: station,
/// device, revision, format, frequency, rates, start, duration and trigger,
/// and what it gets wrong, breaks off at or cannot be estimated for. A
/// record with many warnings scrolls them rather than push the panes off
/// the screen.
class RecordHeaderPanel : public QScrollArea {
    Q_OBJECT
public:
    RecordHeaderPanel(RecordView& record, QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void showHeader();

    RecordView& record_;
    QLabel* header_;
};

}  // namespace trivane::app
