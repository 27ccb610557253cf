// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QScrollArea>

class QLabel;

namespace trivane::app {

class RecordView;

/// What happened in the record, as the summary text gives it: the faults,
/// their type, times and place, the sags, the trigger; in a fixed font, as
/// its columns are aligned with spaces.
class WhatHappenedPanel : public QScrollArea {
    Q_OBJECT
public:
    WhatHappenedPanel(RecordView& record, QWidget* parent);

private:
    void showEvents();

    RecordView& record_;
    QLabel* text_;
};

}  // namespace trivane::app
