// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <vector>

#include "app/recording/pane_set.h"

namespace trivane::app {

class RecordView;
class TracePlot;

/// Single analog channels, each as a trace in a pane of its own: a neutral,
/// a polarising voltage, a frequency, or every channel of a record whose
/// phasors are not estimated; in the record's order, as the view shows them.
class ChannelPanes : public PaneSet {
    Q_OBJECT
public:
    ChannelPanes(RecordView& record, QObject* parent);

    std::vector<QWidget*> panes() const override;
    /// Listed in the Record menu's Show Channel instead.
    bool listed() const override { return false; }

    /// The pane of `channel`; null where it is not shown.
    TracePlot* pane(std::size_t channel) const;

private:
    void show(std::size_t channel, bool shown);
    void draw(std::size_t channel, TracePlot& pane) const;
    void drawAll();

    RecordView& record_;
    struct Pane {
        std::size_t channel;
        TracePlot* plot;
    };
    std::vector<Pane> panes_;  ///< in the record's order
};

}  // namespace trivane::app
