// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/rx_plot.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

#include "app/diagram/drawing_painter.h"

namespace trivane::app {
namespace {

// One notch of a wheel, as Qt counts its angle.
constexpr double kNotchDegrees = 15.0;
constexpr double kZoomPerNotch = 1.25;

}  // namespace

RxPlot::RxPlot(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("rxPlot"));
    setMinimumSize(160, 160);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setCursor(Qt::OpenHandCursor);
}

void RxPlot::showPicture(RxPicture picture) {
    picture_ = std::move(picture);
    changed();
}

RxRoom RxPlot::room() const {
    return {double(width()), double(height()), double(fontInfo().pixelSize()), view_};
}

const Drawing& RxPlot::shownDrawing() const {
    if (!laidOut_ || laidOut_->width != width() || laidOut_->height != height()) {
        laidOut_ = rxDiagram(picture_, room());
    }
    return *laidOut_;
}

RxFrame RxPlot::shownFrame() const {
    return rxFrame(picture_, room());
}

QRectF RxPlot::shownPage() const {
    const Drawing& shown = shownDrawing();
    return fittedPage(shown.width, shown.height, QRectF(rect()));
}

Point RxPlot::pageAt(QPointF pixel) const {
    const QRectF page = shownPage();
    const double scale = page.width() > 0.0 ? shownDrawing().width / page.width() : 1.0;
    return {(pixel.x() - page.left()) * scale, (pixel.y() - page.top()) * scale};
}

void RxPlot::zoomAbout(QPointF pixel, double factor) {
    if (!(factor > 0.0)) {
        return;
    }
    const RxFrame frame = shownFrame();
    const RxView now = frame.view();
    // The point under the pointer stays under it.
    const std::complex<double> held = frame.planeAt(pageAt(pixel));
    view_ = RxView{held + (now.centre - held) / factor, now.span / factor};
    changed();
    emit viewChanged();
}

void RxPlot::panBy(QPointF pixels) {
    const RxFrame frame = shownFrame();
    const RxView now = frame.view();
    const Point from = pageAt(QPointF(0.0, 0.0));
    const Point to = pageAt(pixels);
    const std::complex<double> moved = frame.planeAt(to) - frame.planeAt(from);
    view_ = RxView{now.centre - moved, now.span};
    changed();
    emit viewChanged();
}

void RxPlot::fit() {
    if (!view_) {
        return;
    }
    view_.reset();
    changed();
    emit viewChanged();
}

void RxPlot::changed() {
    laidOut_.reset();
    update();
}

void RxPlot::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    paintDrawing(painter, shownDrawing(), QRectF(rect()));
}

void RxPlot::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        changed();  // laid out again at the new text size
    }
}

void RxPlot::wheelEvent(QWheelEvent* event) {
    const double notches = event->angleDelta().y() / 8.0 / kNotchDegrees;
    if (notches == 0.0) {
        event->ignore();
        return;
    }
    zoomAbout(event->position(), std::pow(kZoomPerNotch, notches));
    event->accept();
}

void RxPlot::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    dragFrom_ = event->position();
    setCursor(Qt::ClosedHandCursor);
}

void RxPlot::mouseMoveEvent(QMouseEvent* event) {
    if (!dragFrom_) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPointF now = event->position();
    panBy(now - *dragFrom_);
    dragFrom_ = now;
}

void RxPlot::mouseReleaseEvent(QMouseEvent* event) {
    if (dragFrom_ && event->button() == Qt::LeftButton) {
        dragFrom_.reset();
        setCursor(Qt::OpenHandCursor);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void RxPlot::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        fit();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

}  // namespace trivane::app
