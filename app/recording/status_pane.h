// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <vector>

#include "app/recording/pane_set.h"

namespace trivane::app {

class RecordView;
class StatusPlot;

/// The record's status channels as logic traces, those the view's filter
/// asks for; a pane only where the record has status channels.
class StatusPane : public PaneSet {
    Q_OBJECT
public:
    StatusPane(RecordView& record, QObject* parent);
    ~StatusPane() override;

    std::vector<QWidget*> panes() const override;
    bool listed() const override { return false; }

private:
    void filter();

    RecordView& record_;
    /// Owned by the column once it took it in.
    QPointer<StatusPlot> plot_;
};

}  // namespace trivane::app
