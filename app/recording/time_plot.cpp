// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/time_plot.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <cmath>

#include "app/recording/time_view.h"
#include "platform/result_format.h"

namespace trivane::app {
namespace {

// Room between two labels of the time axis, in widths of a digit.
constexpr int kLabelGapDigits = 3;

}  // namespace

QString axisTickText(double value, double step) {
    const int decimals = std::clamp(static_cast<int>(-std::floor(std::log10(step))), 0, 6);
    return platform::withDecimalSeparator(
        QString::number(std::abs(value) < step / 2 ? 0.0 : value, 'f', decimals));
}

TimeUnit timeUnit(const TimeView& view) {
    constexpr double kSecondsFrom = 10.0;
    const double farthest =
        std::max(std::abs(view.start() - view.origin()), std::abs(view.end() - view.origin()));
    return farthest >= kSecondsFrom ? TimeUnit{1.0, QStringLiteral("s")}
                                    : TimeUnit{1000.0, QStringLiteral("ms")};
}

AxisTicks timeTicks(const TimeView& view, int width, const QFontMetrics& metrics) {
    const double perSecond = timeUnit(view).perSecond;
    const double startMs = (view.start() - view.origin()) * perSecond;
    const double endMs = (view.end() - view.origin()) * perSecond;
    const int gap = kLabelGapDigits * metrics.horizontalAdvance(QLatin1Char('0'));
    // Fewer ticks until their labels, as wide as they come out, fit apart;
    // axisTicks gives two at the least, so no zoom is left with one.
    AxisTicks ticks;
    const int label = metrics.horizontalAdvance(QStringLiteral("0000"));
    for (int count = std::max(2, width / (label + gap)); count >= 2; count = count * 3 / 4) {
        ticks = axisTicks(startMs, endMs, count);
        int widest = 0;
        for (const double ms : ticks.values) {
            widest = std::max(widest, metrics.horizontalAdvance(axisTickText(ms, ticks.step)));
        }
        if (ticks.step * width / (endMs - startMs) >= widest + gap || count == 2) {
            break;
        }
    }
    return ticks;
}

TimePlot::TimePlot(TimeView& view, QWidget* parent) : QWidget(parent), view_(view) {
    measureMargins();
}

void TimePlot::measureMargins() {
    left_ = leftMargin(*this);
    right_ = rightMargin(*this);
}

void TimePlot::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        measureMargins();
    }
    QWidget::changeEvent(event);
}

int TimePlot::leftMargin(const QWidget& widget) {
    // A value such as "-1250.5" and a little air.
    return std::max(64, widget.fontMetrics().horizontalAdvance(QStringLiteral("-00000.0")) + 8);
}

int TimePlot::rightMargin(const QWidget& widget) {
    // A right axis' "0.25" or a status channel's value, and beside it the
    // status channels' scroll bar, whether it shows or not.
    return widget.fontMetrics().horizontalAdvance(QStringLiteral("0.000")) + 12 +
           widget.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &widget);
}

void TimePlot::setVerticalMargins(int top, int bottom) {
    top_ = top;
    bottom_ = bottom;
    update();
}

QRect TimePlot::plotArea() const {
    return rect().adjusted(left_, top_, -right_, -bottom_);
}

double TimePlot::xOf(double seconds) const {
    const QRect area = plotArea();
    return area.left() +
           (seconds - view_.start()) / (view_.end() - view_.start()) * std::max(1, area.width());
}

double TimePlot::secondsAt(double x) const {
    const QRect area = plotArea();
    return view_.start() +
           (x - area.left()) / std::max(1, area.width()) * (view_.end() - view_.start());
}

void TimePlot::drawTimeGrid(QPainter& painter) const {
    const QRect area = plotArea();
    painter.setPen(QColor(0xe4, 0xe4, 0xe4));
    const double perSecond = timeUnit(view_).perSecond;
    for (const double tick : timeTicks(view_, area.width(), fontMetrics()).values) {
        const double x = xOf(tick / perSecond + view_.origin());
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    }
}

void TimePlot::drawTimeMarks(QPainter& painter) const {
    const QRect area = plotArea();
    const auto mark = [&](double seconds, const QColor& colour) {
        const double x = xOf(seconds);
        painter.setPen(QPen(colour, 1.0, Qt::DashLine));
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    };
    if (view_.trigger()) {
        mark(*view_.trigger(), kTriggerColour);
    }
    if (view_.reference()) {
        mark(*view_.reference(), kReferenceColour);
    }
}

void TimePlot::drawCursor(QPainter& painter) const {
    const QRect area = plotArea();
    const double x = xOf(view_.cursor());
    painter.setPen(QPen(kCursorColour, 1.5));
    painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
}

}  // namespace trivane::app
