// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/time_axis.h"

#include <QPainter>
#include <QStringList>

#include "app/recording/time_view.h"

namespace trivane::app {

TimeAxis::TimeAxis(TimeView& view, QWidget* parent) : TimePlot(view, parent) {
    // The ticks hang from the top edge, where the panes above end.
    setVerticalMargins(0, 0);
    connect(&view, &TimeView::rangeChanged, this, qOverload<>(&QWidget::update));
}

QStringList TimeAxis::tickTexts() const {
    const AxisTicks ticks = timeTicks(view(), plotArea().width(), fontMetrics());
    QStringList texts;
    for (const double tick : ticks.values) {
        texts << axisTickText(tick, ticks.step);
    }
    return texts;
}

QString TimeAxis::unitText() const {
    return timeUnit(view()).name;
}

QSize TimeAxis::sizeHint() const {
    return {600, fontMetrics().height() + 8};
}

QSize TimeAxis::minimumSizeHint() const {
    return {leftMargin(*this) + rightMargin(*this) + 80, sizeHint().height()};
}

void TimeAxis::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const QRect area = plotArea();
    const QFontMetrics metrics = fontMetrics();
    const AxisTicks ticks = timeTicks(view(), area.width(), metrics);
    const int baseline = 4 + metrics.ascent() + 1;
    painter.setPen(palette().text().color());
    const TimeUnit unit = timeUnit(view());
    for (const double tick : ticks.values) {
        const double x = xOf(tick / unit.perSecond + view().origin());
        painter.drawLine(QPointF(x, 0), QPointF(x, 3));
        const QString text = axisTickText(tick, ticks.step);
        painter.drawText(QPointF(x - metrics.horizontalAdvance(text) / 2.0, baseline), text);
    }
    // At the far end of the margin, clear of a label centred on the last tick.
    painter.drawText(QPointF(width() - metrics.horizontalAdvance(unit.name) - 4, baseline),
                     unit.name);
}

}  // namespace trivane::app
