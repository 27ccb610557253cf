// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <vector>

#include "app/recording/pane_set.h"

namespace trivane::app {

class RecordView;
class TracePlot;

/// The frequency measured in each window over the record and the one each
/// window is estimated at; a pane only where phasors are estimated.
class FrequencyPane : public PaneSet {
    Q_OBJECT
public:
    FrequencyPane(RecordView& record, QObject* parent);
    ~FrequencyPane() override;

    std::vector<QWidget*> panes() const override;

private:
    void draw();

    RecordView& record_;
    /// Owned by the column once it took it in.
    QPointer<TracePlot> pane_;
};

}  // namespace trivane::app
