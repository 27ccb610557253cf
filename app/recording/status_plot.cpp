// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/status_plot.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>

#include "app/recording/time_view.h"

namespace trivane::app {
namespace {

constexpr int kMargin = 4;
const QColor kHighColour(0x1a, 0x5f, 0xb4);
// Rows shown where the pane is given the height it asks for.
constexpr int kRowsAskedFor = 8;

}  // namespace

bool StatusLine::valueAt(double seconds) const {
    const auto flips = std::upper_bound(changes.begin(), changes.end(), seconds) - changes.begin();
    return (flips % 2 == 1) != initial;
}

StatusPlot::StatusPlot(TimeView& view, QWidget* parent)
    : TimePlot(view, parent), scroll_(new QScrollBar(Qt::Vertical, this)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setVerticalMargins(kMargin, kMargin);
    scroll_->setObjectName(QStringLiteral("statusScroll"));
    scroll_->setSingleStep(1);
    connect(scroll_, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&view, &TimeView::rangeChanged, this, qOverload<>(&QWidget::update));
    connect(&view, &TimeView::cursorChanged, this, qOverload<>(&QWidget::update));
    placeScrollBar();
}

void StatusPlot::setLines(std::vector<StatusLine> lines) {
    lines_ = std::move(lines);
    placeScrollBar();
    updateGeometry();
    update();
}

void StatusPlot::setChosen(std::optional<std::size_t> channel) {
    if (channel != chosen_) {
        chosen_ = channel;
        update();
    }
}

int StatusPlot::rowHeight() const {
    return fontMetrics().height() + 4;
}

int StatusPlot::firstShown() const {
    return scroll_->isHidden() ? 0 : scroll_->value();
}

int StatusPlot::heightForAllLines() const {
    return std::max<int>(1, static_cast<int>(lines_.size())) * rowHeight() + 2 * kMargin;
}

QSize StatusPlot::sizeHint() const {
    const int rows = std::clamp(static_cast<int>(lines_.size()), 1, kRowsAskedFor);
    return {600, rows * rowHeight() + 2 * kMargin};
}

QSize StatusPlot::minimumSizeHint() const {
    return {leftMargin(*this) + rightMargin(*this) + 80, 2 * rowHeight() + 2 * kMargin};
}

void StatusPlot::resizeEvent(QResizeEvent* /*event*/) {
    placeScrollBar();
}

void StatusPlot::placeScrollBar() {
    const int rows = static_cast<int>(lines_.size());
    const int fit = std::max(1, plotArea().height() / rowHeight());
    scroll_->setRange(0, std::max(0, rows - fit));
    scroll_->setPageStep(fit);
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    scroll_->setGeometry(width() - extent, 0, extent, height());
    scroll_->setVisible(rows > fit);
}

void StatusPlot::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const QRect area = plotArea();
    const QFontMetrics metrics = painter.fontMetrics();
    const int height = rowHeight();
    const int names = leftMargin(*this) - 6;
    const double cursor = view().cursor();
    // Each clip set afresh rather than saved and restored: drawn on paper
    // through a widget's render, a restored clip is not always the one saved.
    const QRect inside = rect().adjusted(0, kMargin, 0, -kMargin);
    painter.setClipRect(inside);
    drawTimeGrid(painter);
    for (std::size_t k = static_cast<std::size_t>(firstShown()); k < lines_.size(); ++k) {
        const StatusLine& line = lines_[k];
        const int top = area.top() + (static_cast<int>(k) - firstShown()) * height;
        if (top > area.bottom()) {
            break;
        }
        const int low = top + height - 3;
        const int high = top + 3;
        painter.setClipRect(inside);
        painter.setPen(palette().text().color());
        const bool chosen = chosen_ == line.channel;
        QFont nameFont = font();
        nameFont.setBold(chosen);
        painter.setFont(nameFont);
        painter.drawText(QRect(2, top, names, height), Qt::AlignVCenter | Qt::AlignLeft,
                         QFontMetrics(nameFont).elidedText(line.name, Qt::ElideRight, names));
        painter.setFont(font());
        painter.drawText(
            QRect(area.right() + 6, top, metrics.horizontalAdvance(QLatin1Char('0')) * 2, height),
            Qt::AlignVCenter | Qt::AlignLeft,
            line.valueAt(cursor) ? QStringLiteral("1") : QStringLiteral("0"));
        // The stretches at 1 as filled bars, so that a short pulse still shows.
        painter.setClipRect(area.intersected(QRect(area.left(), top, area.width(), height)));
        painter.setPen(QPen(kHighColour, 1.0));
        bool value = line.initial;
        double from = view().start();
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
            if (change > view().end()) {
                break;
            }
            if (change > from) {
                drawStretch(change);
                painter.drawLine(QPointF(xOf(change), high), QPointF(xOf(change), low));
                from = change;
            }
            value = !value;
        }
        drawStretch(view().end());
    }
    painter.setClipRect(area);
    drawTimeMarks(painter);
    drawCursor(painter);
}

void StatusPlot::mousePressEvent(QMouseEvent* event) {
    const QRect area = plotArea();
    const double x = event->position().x();
    if (x < area.left()) {
        const int row =
            firstShown() + (static_cast<int>(event->position().y()) - area.top()) / rowHeight();
        if (row >= 0 && row < static_cast<int>(lines_.size())) {
            emit channelChosen(lines_[static_cast<std::size_t>(row)].channel);
        }
        return;
    }
    if (x > area.right()) {
        return;
    }
    emit cursorMoved(secondsAt(x));
}

void StatusPlot::wheelEvent(QWheelEvent* event) {
    // The channels scroll under the wheel; with none hidden, the column does.
    if (scroll_->isHidden()) {
        event->ignore();
        return;
    }
    QCoreApplication::sendEvent(scroll_, event);
}

}  // namespace trivane::app
