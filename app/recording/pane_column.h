// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QScrollArea>
#include <vector>

namespace trivane::app {

class PaneSet;
class TimeAxis;
class TimeView;

/// The panes of a record stacked over its one labelled time axis. Each pane
/// is as tall as it asks for or its user dragged it to (down to its small
/// minimum), all of them stretched alike to fill the column where they are
/// fewer; where they are more than fit, the column scrolls and the axis stays
/// in sight below. The axis is as wide as the panes, scroll bar or not, so
/// that every plot area and the axis line up to the pixel.
class PaneColumn : public QScrollArea {
    Q_OBJECT
public:
    PaneColumn(TimeView& time, QWidget* parent);

    /// Stacks the panes of `set`, which the column takes, below those of the
    /// sets given before.
    void addPanes(PaneSet* set);

    /// Every pane, shown or hidden, top to bottom.
    std::vector<QWidget*> panes() const;
    /// Those of the sets the View menu lists.
    std::vector<QWidget*> listedPanes() const;
    const TimeAxis& axis() const { return *axis_; }

    /// The height `pane` asks for, as if its user had dragged it there
    /// (never below its minimum); the others keep theirs.
    void setPaneHeight(QWidget* pane, int height);

    QSize minimumSizeHint() const override;

signals:
    /// A set's panes changed; the View menu lists them again.
    void panesChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Grip;
    class Stack;

    void takePanes();
    void fitStack();
    void placeAxis();

    std::vector<PaneSet*> sets_;
    Stack* stack_;
    TimeAxis* axis_;
};

}  // namespace trivane::app
