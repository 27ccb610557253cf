// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/gripped_splitter.h"

#include <QPainter>
#include <QSplitterHandle>
#include <algorithm>

namespace trivane::app {
namespace {

class GripHandle : public QSplitterHandle {
public:
    GripHandle(Qt::Orientation orientation, QSplitter* parent)
        : QSplitterHandle(orientation, parent) {}

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        const QPalette& colours = palette();
        painter.fillRect(rect(), colours.color(QPalette::Button));
        const bool across = orientation() == Qt::Horizontal;  // the handle stands upright
        const QColor line = colours.color(QPalette::Dark);
        painter.setPen(line);
        const QPoint centre = rect().center();
        if (across) {
            painter.drawLine(centre.x(), 0, centre.x(), height());
        } else {
            painter.drawLine(0, centre.y(), width(), centre.y());
        }
        // Five dots across the middle, in the text's colour.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colours.color(QPalette::WindowText));
        const double radius = std::max(1.5, (across ? width() : height()) / 4.0);
        for (int i = -2; i <= 2; ++i) {
            const double along = i * radius * 3.0;
            const QPointF dot = across ? QPointF(centre.x() + 0.5, centre.y() + along)
                                       : QPointF(centre.x() + along, centre.y() + 0.5);
            painter.drawEllipse(dot, radius, radius);
        }
    }
};

}  // namespace

GrippedSplitter::GrippedSplitter(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent) {
    setHandleWidth(std::max(6, fontMetrics().height() / 3));
}

QSplitterHandle* GrippedSplitter::createHandle() {
    return new GripHandle(orientation(), this);
}

}  // namespace trivane::app
