// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/recording/time_plot.h"

namespace trivane::app {

/// The one labelled time axis under every pane of a record, in milliseconds
/// (or seconds, see timeUnit) from the first sample or from the trigger: its
/// ticks are those whose faint lines cross the panes above it.
class TimeAxis : public TimePlot {
    Q_OBJECT
public:
    TimeAxis(TimeView& view, QWidget* parent);

    /// The labels as drawn at the axis' present width, first to last.
    QStringList tickTexts() const;
    /// "ms" or "s", as drawn at the axis' end.
    QString unitText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace trivane::app
