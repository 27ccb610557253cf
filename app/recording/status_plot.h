// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <vector>

#include "app/recording/time_plot.h"

class QScrollBar;

namespace trivane::app {

/// One status channel over the record: its value at the first sample and the
/// times at which it changes (each change flips it).
struct StatusLine {
    QString name;
    bool initial = false;
    std::vector<double> changes;  ///< seconds, in order

    /// The value at `seconds`: a change at exactly that time has happened.
    bool valueAt(double seconds) const;
};

/// The status channels as logic traces on the time axis the waveforms use,
/// with the cursor and the trigger, each channel's name on the left and its
/// value at the cursor on the right. A click moves the cursor. More channels
/// than its height holds scroll, the scroll bar standing in the right margin
/// so that the time axis keeps its place.
class StatusPlot : public TimePlot {
    Q_OBJECT
public:
    StatusPlot(TimeView& view, QWidget* parent);

    void setLines(std::vector<StatusLine> lines);
    const std::vector<StatusLine>& lines() const { return lines_; }
    /// The first channel in sight.
    int firstShown() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void cursorMoved(double seconds);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int rowHeight() const;
    void placeScrollBar();

    std::vector<StatusLine> lines_;
    QScrollBar* scroll_;
};

}  // namespace trivane::app
