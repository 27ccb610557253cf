// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstddef>
#include <optional>
#include <vector>

#include "app/recording/time_plot.h"

class QScrollBar;

namespace trivane::app {

/// One status channel over the record: its value at the first sample and the
/// times at which it changes (each change flips it).
struct StatusLine {
    std::size_t channel = 0;  ///< index into the configuration's status channels
    QString name;
    bool initial = false;
    std::vector<double> changes;  ///< seconds, in order

    /// The value at `seconds`: a change at exactly that time has happened.
    bool valueAt(double seconds) const;
};

/// The status channels as logic traces on the time axis the waveforms use,
/// with the cursor and the trigger, each channel's name on the left and its
/// value at the cursor on the right, the chosen one's name in bold. A click
/// moves the cursor; a click on a name chooses its channel. More channels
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
    /// The channel whose name is in bold; empty: none.
    void setChosen(std::optional<std::size_t> channel);

    /// The height that shows every line, as a page shows them.
    int heightForAllLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void cursorMoved(double seconds);
    /// The user clicked the name of status channel `channel`.
    void channelChosen(std::size_t channel);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int rowHeight() const;
    void placeScrollBar();

    std::vector<StatusLine> lines_;
    std::optional<std::size_t> chosen_;
    QScrollBar* scroll_;
};

}  // namespace trivane::app
