// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QString>
#include <vector>

#include "app/recording/pane_set.h"

namespace trivane::app {

class RecordView;
class TracePlot;

/// One plot of what the estimates give over the record, against its time
/// axis: a pane only where phasors are estimated. The pane is hidden and
/// shown as the View menu says, and a click on it moves the cursor; what it
/// draws, and when, is the subclass's.
class EstimatePane : public PaneSet {
    Q_OBJECT
public:
    ~EstimatePane() override;

    std::vector<QWidget*> panes() const override;

protected:
    /// `key` names the pane to the view and the View menu, `title` to people.
    EstimatePane(RecordView& record, const QString& key, const QString& title, QObject* parent);

    RecordView& record_;
    /// Owned by the column once it took it in.
    QPointer<TracePlot> pane_;
};

}  // namespace trivane::app
