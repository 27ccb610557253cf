// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QRect>
#include <QWidget>

#include "formats/nice_numbers.h"

class QEvent;
class QFontMetrics;
class QPainter;

namespace trivane::app {

class TimeView;

/// The trigger's colour wherever it is marked.
inline const QColor kTriggerColour{0xc6, 0x28, 0x28};
/// The reference cursor's, apart from the cursor's blue.
inline const QColor kReferenceColour{0x55, 0x55, 0x55};
/// The cursor's.
inline const QColor kCursorColour{0x20, 0x50, 0xb0};

/// The label of the tick at `value` on an axis ticked every `step`: as many
/// decimals as the step needs, the user's decimal separator, and no "-0".
QString axisTickText(double value, double step);

/// What the time axis counts in: milliseconds, or seconds where the
/// stretch shown reaches 10 s from the origin, whose milliseconds would run
/// to five figures and more.
struct TimeUnit {
    double perSecond = 1000.0;
    QString name;
};
TimeUnit timeUnit(const TimeView& view);

/// The ticks of the time axis, in timeUnit's from the view's origin, for a
/// plot area `width` pixels wide: as many as leave room between their
/// labels at `metrics`, and at least two at any zoom. Every pane of a window
/// draws its grid from these, so that the grid lines meet the labels.
AxisTicks timeTicks(const TimeView& view, int width, const QFontMetrics& metrics);

/// Anything drawn against the record's shared time axis: a pane of traces,
/// the status channels, the axis itself. The plot area's left and right
/// edges come from the font and the style alone (room for a value's label
/// on the left; for a right axis, a status value and a scroll bar on the
/// right), so that every pane of a window, whatever it holds, lines up with
/// the others to the pixel.
class TimePlot : public QWidget {
    Q_OBJECT
public:
    TimePlot(TimeView& view, QWidget* parent);

    /// Where time runs, in this widget's pixels.
    QRect plotArea() const;
    /// The margins left and right of every plot area at `widget`'s font.
    static int leftMargin(const QWidget& widget);
    static int rightMargin(const QWidget& widget);

protected:
    void changeEvent(QEvent* event) override;

    /// Rows above and below the plot area, for titles and labels.
    void setVerticalMargins(int top, int bottom);
    int topMargin() const { return top_; }

    TimeView& view() const { return view_; }
    double xOf(double seconds) const;
    double secondsAt(double x) const;

    /// The time axis' ticks as faint lines across the plot area.
    void drawTimeGrid(QPainter& painter) const;
    /// The trigger and the reference cursor as dashed lines across the plot area.
    void drawTimeMarks(QPainter& painter) const;
    /// The cursor's line across the plot area.
    void drawCursor(QPainter& painter) const;

private:
    /// Measured once per font and style: every sample drawn asks for them.
    void measureMargins();

    TimeView& view_;
    int top_ = 0;
    int bottom_ = 0;
    int left_ = 0;
    int right_ = 0;
};

}  // namespace trivane::app
