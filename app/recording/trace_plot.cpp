// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/trace_plot.h"

#include <QAction>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/recording/time_view.h"
#include "formats/nice_numbers.h"
#include "platform/result_format.h"

namespace trivane::app {
namespace {

constexpr double kCursorGrabPixels = 5.0;

}  // namespace

TracePlot::TracePlot(TimeView& view, const QString& title, QWidget* parent)
    : TimePlot(view, parent), view_(view), title_(title) {
    // A row above for the title, the legend and the units; the time axis'
    // labels are the column's, under the last pane.
    setVerticalMargins(fontMetrics().height() + 6, 2);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The value axis' zoom, also under the mouse's right button.
    const auto addValueAction = [this](const QString& name, const QString& label, auto slot) {
        auto* action = new QAction(label, this);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, slot);
        QWidget::addAction(action);
    };
    addValueAction(QStringLiteral("zoomValuesIn"), QStringLiteral("Zoom In on Values (Ctrl+Wheel)"),
                   [this] { zoomValues(0.5); });
    addValueAction(QStringLiteral("zoomValuesOut"), QStringLiteral("Zoom Out on Values"),
                   [this] { zoomValues(2.0); });
    addValueAction(QStringLiteral("fitValues"), QStringLiteral("Fit Values"),
                   [this] { fitValues(); });
    setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(&view_, &TimeView::rangeChanged, this, &TracePlot::invalidate);
    connect(&view_, &TimeView::cursorChanged, this, qOverload<>(&QWidget::update));
}

QSize TracePlot::sizeHint() const {
    return {600, fontMetrics().lineSpacing() * 9};
}

QSize TracePlot::minimumSizeHint() const {
    // Room for three value ticks apart, so that a short pane keeps a scale.
    return {leftMargin(*this) + rightMargin(*this) + 80,
            topMargin() + 2 + fontMetrics().lineSpacing() * 3};
}

void TracePlot::setTraces(std::vector<Trace> traces, const QString& leftUnit,
                          const QString& rightUnit) {
    traces_ = std::move(traces);
    leftUnit_ = leftUnit;
    rightUnit_ = rightUnit;
    // One scale for the whole record, so that zooming in time never rescales.
    Scale found[2];
    bool any[2] = {false, false};
    double lows[2] = {std::numeric_limits<double>::infinity(),
                      std::numeric_limits<double>::infinity()};
    double highs[2] = {-std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()};
    for (const Trace& trace : traces_) {
        const int side = trace.rightAxis ? 1 : 0;
        for (const double v : *trace.values) {
            if (std::isfinite(v)) {
                lows[side] = std::min(lows[side], v);
                highs[side] = std::max(highs[side], v);
                any[side] = true;
            }
        }
    }
    for (int side = 0; side < 2; ++side) {
        if (!any[side]) {
            continue;
        }
        double low = lows[side];
        double high = highs[side];
        if (high - low < 1e-12 * std::max(1.0, std::abs(high))) {
            low -= 1.0;
            high += 1.0;
        }
        const double pad = 0.05 * (high - low);
        found[side] = {low - pad, high + pad};
    }
    left_ = found[0];
    right_ = found[1];
    valueZoom_ = 1.0;
    invalidate();
}

TracePlot::Scale TracePlot::shown(const Scale& fitted) const {
    const double middle = (fitted.low + fitted.high) / 2.0;
    const double half = (fitted.high - fitted.low) / 2.0 * valueZoom_;
    return {middle - half, middle + half};
}

void TracePlot::zoomValues(double factor) {
    // Bounded both ways: past a millionth the ticks outrun a double's digits
    // on large values, and past the fitted range nothing more is shown.
    valueZoom_ = std::clamp(valueZoom_ * factor, 1e-6, 1.0);
    invalidate();
}

void TracePlot::fitValues() {
    valueZoom_ = 1.0;
    invalidate();
}

QStringList TracePlot::valueTickTexts() const {
    const Scale scale = shown(left_);
    const AxisTicks ticks = axisTicks(scale.low, scale.high, std::max(2, plotArea().height() / 30));
    QStringList texts;
    for (const double value : ticks.values) {
        texts << axisTickText(value, ticks.step);
    }
    return texts;
}

void TracePlot::invalidate() {
    pictureStale_ = true;
    update();
}

void TracePlot::resizeEvent(QResizeEvent* /*event*/) {
    pictureStale_ = true;
}

bool timeJumpsBefore(const std::vector<double>& seconds, std::size_t i) {
    constexpr double kJump = 4.0;
    const std::vector<double>& t = seconds;
    const double step = t[i] - t[i - 1];
    // At either end of the record only the one side there is can tell.
    const bool afterKnown = i + 1 < t.size();
    const double before = i >= 2 ? t[i - 1] - t[i - 2] : (afterKnown ? t[i + 1] - t[i] : step);
    const double after = afterKnown ? t[i + 1] - t[i] : before;
    return step > kJump * before && step > kJump * after;
}

void TracePlot::drawTrace(QPainter& painter, const Trace& trace, const Scale& scale) const {
    const std::vector<double>& t = *trace.seconds;
    const std::vector<double>& v = *trace.values;
    const QRect area = plotArea();
    if (t.empty() || area.width() <= 0) {
        return;
    }
    const double yScale = area.height() / (scale.high - scale.low);
    const auto yOf = [&](double value) { return area.bottom() - (value - scale.low) * yScale; };
    // One sample before and after the view, so lines leave the edges.
    auto first = std::lower_bound(t.begin(), t.end(), view_.start());
    auto last = std::upper_bound(first, t.end(), view_.end());
    if (first != t.begin()) {
        --first;
    }
    if (last != t.end()) {
        ++last;
    }
    const auto begin = static_cast<std::size_t>(first - t.begin());
    const auto end = static_cast<std::size_t>(last - t.begin());

    // A polyline per unbroken stretch: in each pixel column the entry value,
    // the least and greatest, and the exit value, so that every peak shows.
    QList<QPointF> line;
    const auto drawLine = [&] {
        if (line.size() > 1) {
            painter.drawPolyline(line.constData(), static_cast<int>(line.size()));
        } else if (line.size() == 1) {
            painter.drawPoint(line.front());
        }
        line.clear();
    };
    int column = std::numeric_limits<int>::min();
    double low = 0.0;
    double high = 0.0;
    double entry = 0.0;
    double exit = 0.0;
    const auto flush = [&] {
        if (column == std::numeric_limits<int>::min()) {
            return;
        }
        line.append(QPointF(column, yOf(entry)));
        if (high > low) {
            line.append(QPointF(column, yOf(low)));
            line.append(QPointF(column, yOf(high)));
        }
        line.append(QPointF(column, yOf(exit)));
        column = std::numeric_limits<int>::min();
    };
    painter.setPen(QPen(trace.colour, 0));  // cosmetic: one pixel at any scale
    line.reserve(4 * area.width() + 8);
    for (std::size_t i = begin; i < end; ++i) {
        const double value = v[i];
        if (!std::isfinite(value)) {
            flush();  // a gap in the record breaks the line
            drawLine();
            continue;
        }
        if (i > begin && timeJumpsBefore(t, i)) {
            flush();  // so does a jump in time between the record's segments
            drawLine();
        }
        const int x = static_cast<int>(std::lround(xOf(t[i])));
        if (x != column) {
            flush();
            column = x;
            low = high = entry = exit = value;
        } else {
            low = std::min(low, value);
            high = std::max(high, value);
            exit = value;
        }
    }
    flush();
    drawLine();
}

void TracePlot::drawAxes(QPainter& painter) const {
    const QRect area = plotArea();
    const QFontMetrics metrics = painter.fontMetrics();
    drawTimeGrid(painter);

    const auto verticalTicks = [&](const Scale& scale, bool right, const QString& unit) {
        const AxisTicks ticks = axisTicks(scale.low, scale.high, std::max(2, area.height() / 30));
        const double yScale = area.height() / (scale.high - scale.low);
        for (const double value : ticks.values) {
            const double y = area.bottom() - (value - scale.low) * yScale;
            if (!right) {
                painter.setPen(QColor(0xe4, 0xe4, 0xe4));
                painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
            }
            painter.setPen(Qt::black);
            const QString text = axisTickText(value, ticks.step);
            const double x =
                right ? area.right() + 4 : area.left() - 4 - metrics.horizontalAdvance(text);
            painter.drawText(QPointF(x, y + metrics.ascent() / 2.0 - 1), text);
        }
        if (!unit.isEmpty()) {
            const double x = right ? area.right() + 4 : 4;
            painter.drawText(QPointF(x, area.top() - 5), unit);
        }
    };
    verticalTicks(shown(left_), false, leftUnit_);
    if (std::any_of(traces_.begin(), traces_.end(), [](const Trace& t) { return t.rightAxis; })) {
        verticalTicks(shown(right_), true, rightUnit_);
    }
    painter.setPen(QColor(0x88, 0x88, 0x88));
    painter.drawRect(area);
}

void TracePlot::drawLegend(QPainter& painter) const {
    const QRect area = plotArea();
    const QFontMetrics metrics = painter.fontMetrics();
    // Cut at the plot's right edge: on a narrow pane the right axis' unit
    // stands above the margin and stays legible.
    painter.save();
    painter.setClipRect(QRect(0, 0, area.right(), area.top()));
    painter.setPen(Qt::black);
    QFont bold = painter.font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.drawText(QPointF(area.left(), area.top() - 5), title_);
    double x = area.left() + QFontMetrics(bold).horizontalAdvance(title_) + 16;
    painter.setFont(font());
    for (const Trace& trace : traces_) {
        painter.setPen(QPen(trace.colour, 2));
        painter.drawLine(QPointF(x, area.top() - 9), QPointF(x + 14, area.top() - 9));
        painter.setPen(Qt::black);
        painter.drawText(QPointF(x + 18, area.top() - 5), trace.label);
        x += 30 + metrics.horizontalAdvance(trace.label);
    }
    painter.restore();
}

void TracePlot::paintTraces(QPainter& painter) const {
    painter.save();
    painter.fillRect(rect(), Qt::white);
    painter.setFont(font());
    drawAxes(painter);
    drawLegend(painter);
    painter.setClipRect(plotArea().adjusted(1, 1, 0, 0));
    // Without antialiasing: thousands of short vertical strokes are what a
    // dense record draws, and the rasteriser's fast path keeps them cheap.
    for (const Trace& trace : traces_) {
        drawTrace(painter, trace, shown(trace.rightAxis ? right_ : left_));
    }
    painter.restore();
}

void TracePlot::drawTraces() {
    const qreal ratio = devicePixelRatioF();
    picture_ = QPixmap(size() * ratio);
    picture_.setDevicePixelRatio(ratio);
    QPainter painter(&picture_);
    paintTraces(painter);
    pictureStale_ = false;
}

void TracePlot::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    // On paper the traces are drawn as lines, not as the screen's picture.
    if (painter.paintEngine()->type() != QPaintEngine::Raster) {
        paintTraces(painter);
    } else {
        if (pictureStale_ || picture_.size() != size() * devicePixelRatioF()) {
            drawTraces();
        }
        painter.drawPixmap(0, 0, picture_);
    }
    const QRect area = plotArea();
    painter.setClipRect(area);
    const double cursorX = xOf(view_.cursor());
    const double windowX = xOf(view_.cursor() - view_.windowSeconds());
    painter.fillRect(QRectF(QPointF(windowX, area.top()), QPointF(cursorX, area.bottom())),
                     QColor(0x30, 0x70, 0xd0, 0x30));
    drawTimeMarks(painter);
    drawCursor(painter);
}

void TracePlot::wheelEvent(QWheelEvent* event) {
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0.0) {
        event->ignore();
        return;
    }
    if (event->modifiers().testFlag(Qt::ControlModifier)) {
        zoomValues(std::pow(0.8, notches));
        event->accept();
        return;
    }
    view_.zoom(std::pow(0.8, notches), secondsAt(event->position().x()));
    event->accept();
}

void TracePlot::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    dragFromX_ = event->position().x();
    pressX_ = dragFromX_;
    drag_ =
        std::abs(dragFromX_ - xOf(view_.cursor())) <= kCursorGrabPixels ? Drag::Cursor : Drag::Pan;
    if (drag_ == Drag::Cursor) {
        setCursor(Qt::SizeHorCursor);
    } else {
        setCursor(Qt::ClosedHandCursor);
    }
}

void TracePlot::mouseMoveEvent(QMouseEvent* event) {
    const double x = event->position().x();
    switch (drag_) {
        case Drag::Cursor:
            emit cursorMoved(secondsAt(x));
            break;
        case Drag::Pan:
            view_.pan(secondsAt(dragFromX_) - secondsAt(x));
            dragFromX_ = x;
            break;
        case Drag::None:
            setCursor(std::abs(x - xOf(view_.cursor())) <= kCursorGrabPixels ? Qt::SizeHorCursor
                                                                             : Qt::ArrowCursor);
            break;
    }
}

void TracePlot::mouseReleaseEvent(QMouseEvent* event) {
    // A click without a drag puts the cursor there.
    if (drag_ == Drag::Pan && std::abs(event->position().x() - pressX_) < 2.0 &&
        plotArea().contains(event->position().toPoint())) {
        emit cursorMoved(secondsAt(event->position().x()));
    }
    drag_ = Drag::None;
    setCursor(Qt::ArrowCursor);
}

void TracePlot::mouseDoubleClickEvent(QMouseEvent* /*event*/) {
    view_.reset();
}

}  // namespace trivane::app
