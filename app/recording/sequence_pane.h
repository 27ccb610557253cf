// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <vector>

#include "app/recording/pane_set.h"

namespace trivane::app {

class RecordView;
class TracePlot;

/// |I0|, |I1|, |I2| and the unbalance of the chosen group over the record,
/// the unbalance against an axis of its own; a pane only where phasors are
/// estimated.
class SequencePane : public PaneSet {
    Q_OBJECT
public:
    SequencePane(RecordView& record, QObject* parent);
    ~SequencePane() override;

    std::vector<QWidget*> panes() const override;

private:
    void draw();

    RecordView& record_;
    /// Owned by the column once it took it in.
    QPointer<TracePlot> pane_;
};

}  // namespace trivane::app
