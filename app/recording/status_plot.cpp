// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/status_plot.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "app/recording/time_view.h"
#include "app/recording/trace_plot.h"

namespace trivane::app {
namespace {

constexpr int kMargin = 4;
const QColor kHighColour(0x1a, 0x5f, 0xb4);

}  // namespace

bool StatusLine::valueAt(double seconds) const {
    const auto flips = std::upper_bound(changes.begin(), changes.end(), seconds) - changes.begin();
    return (flips % 2 == 1) != initial;
}

StatusPlot::StatusPlot(TimeView& view, QWidget* parent) : QWidget(parent), view_(view) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&view_, &TimeView::rangeChanged, this, qOverload<>(&QWidget::update));
    connect(&view_, &TimeView::cursorChanged, this, qOverload<>(&QWidget::update));
}

void StatusPlot::setLines(std::vector<StatusLine> lines) {
    lines_ = std::move(lines);
    updateGeometry();
    update();
}

int StatusPlot::rowHeight() const {
    return fontMetrics().height() + 4;
}

QSize StatusPlot::sizeHint() const {
    return {600, static_cast<int>(lines_.size()) * rowHeight() + 2 * kMargin};
}

QSize StatusPlot::minimumSizeHint() const {
    return {kPlotLeftMargin + kPlotRightMargin + 80, sizeHint().height()};
}

QRect StatusPlot::plotArea() const {
    return rect().adjusted(kPlotLeftMargin, kMargin, -kPlotRightMargin, -kMargin);
}

double StatusPlot::xOf(double seconds) const {
    const QRect area = plotArea();
    return area.left() +
           (seconds - view_.start()) / (view_.end() - view_.start()) * std::max(1, area.width());
}

void StatusPlot::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const QRect area = plotArea();
    const QFontMetrics metrics = painter.fontMetrics();
    const int height = rowHeight();
    const double cursor = view_.cursor();
    for (std::size_t k = 0; k < lines_.size(); ++k) {
        const StatusLine& line = lines_[k];
        const int top = area.top() + static_cast<int>(k) * height;
        const int low = top + height - 3;
        const int high = top + 3;
        painter.setPen(palette().text().color());
        painter.drawText(QRect(2, top, kPlotLeftMargin - 6, height),
                         Qt::AlignVCenter | Qt::AlignLeft,
                         metrics.elidedText(line.name, Qt::ElideRight, kPlotLeftMargin - 6));
        painter.drawText(QRect(area.right() + 6, top, kPlotRightMargin - 8, height),
                         Qt::AlignVCenter | Qt::AlignLeft,
                         line.valueAt(cursor) ? QStringLiteral("1") : QStringLiteral("0"));
        // The stretches at 1 as filled bars, so that a short pulse still shows.
        painter.save();
        painter.setClipRect(area);
        painter.setPen(QPen(kHighColour, 1.0));
        bool value = line.initial;
        double from = view_.start();
        const auto drawStretch = [&](double to) {
            const double x0 = std::max(xOf(from), double(area.left()));
            const double x1 = std::max(xOf(to), x0 + 1.0);
            if (value) {
                painter.fillRect(QRectF(x0, high, x1 - x0, low - high), kHighColour.lighter(160));
                painter.drawLine(QPointF(x0, high), QPointF(x1, high));
            } else {
                painter.drawLine(QPointF(x0, low), QPointF(x1, low));
            }
        };
        for (const double change : line.changes) {
            if (change > view_.end()) {
                break;
            }
            if (change > from) {
                drawStretch(change);
                painter.drawLine(QPointF(xOf(change), high), QPointF(xOf(change), low));
                from = change;
            }
            value = !value;
        }
        drawStretch(view_.end());
        painter.restore();
    }
    painter.setClipRect(area);
    drawTimeMarks(painter, view_, area);
    const double cursorX = xOf(cursor);
    painter.setPen(QPen(QColor(0x20, 0x50, 0xb0), 1.5));
    painter.drawLine(QPointF(cursorX, area.top()), QPointF(cursorX, area.bottom()));
}

void StatusPlot::mousePressEvent(QMouseEvent* event) {
    const QRect area = plotArea();
    const double x = event->position().x();
    if (x < area.left() || x > area.right()) {
        return;
    }
    emit cursorMoved(view_.start() +
                     (x - area.left()) / std::max(1, area.width()) * (view_.end() - view_.start()));
}

}  // namespace trivane::app
