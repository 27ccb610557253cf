// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "app/recording/pane_set.h"

namespace trivane::app {

class RecordView;
class TracePlot;

/// The waveforms of each three-phase group, a pane per group named after
/// it, phases in the colours every picture gives them. Made anew when the
/// groups are; drawn again when the samples are.
class WaveformPanes : public PaneSet {
    Q_OBJECT
public:
    WaveformPanes(RecordView& record, QObject* parent);

    std::vector<QWidget*> panes() const override;

private:
    void makePanes();
    void drawPanes();

    RecordView& record_;
    std::vector<TracePlot*> panes_;
};

}  // namespace trivane::app
