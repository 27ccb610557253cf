// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTableWidget>
#include <vector>

#include "app/recording/status_event_rows.h"

namespace trivane::app {

class RecordView;

/// Every change of the status channels listed, one row each: when (from the
/// first sample or the trigger, as the window counts), which channel, which
/// way, and how long after the change before it and after the fault's
/// inception. Choosing a row chooses its channel and puts the cursor on the
/// change, so that a trip is timed without stepping to it.
class StatusEventsPanel : public QTableWidget {
    Q_OBJECT
public:
    StatusEventsPanel(RecordView& record, QWidget* parent);

    /// The table as shown, a heading first, cells tab-separated.
    QString eventsText() const;
    /// Row `row` chosen, as a click chooses it.
    void chooseRow(int row);

private:
    void showEvents();

    RecordView& record_;
    std::vector<StatusEventRow> rows_;
};

}  // namespace trivane::app
