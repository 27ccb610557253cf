// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/gripped_splitter.h"

#include <QPainter>
#include <QSplitterHandle>
#include <algorithm>

#include "platform/desktop.h"

namespace trivane::app {
namespace {

class GripHandle : public QSplitterHandle {
public:
    GripHandle(Qt::Orientation orientation, QSplitter* parent)
        : QSplitterHandle(orientation, parent) {}

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        paintGrip(painter, *this, orientation());
    }
};

}  // namespace

int gripWidth(const QWidget& widget) {
    return std::max(6, widget.fontMetrics().height() / 3);
}

void paintGrip(QPainter& painter, const QWidget& handle, Qt::Orientation orientation) {
    const QPalette& colours = handle.palette();
    const QRect rect = handle.rect();
    painter.fillRect(rect, colours.color(QPalette::Button));
    const bool across = orientation == Qt::Horizontal;  // the handle stands upright
    painter.setPen(colours.color(QPalette::Dark));
    const QPoint centre = rect.center();
    if (across) {
        painter.drawLine(centre.x(), 0, centre.x(), rect.height());
    } else {
        painter.drawLine(0, centre.y(), rect.width(), centre.y());
    }
    // Five dots across the middle, in the text's colour.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours.color(QPalette::WindowText));
    const double radius = std::max(1.5, (across ? rect.width() : rect.height()) / 4.0);
    for (int i = -2; i <= 2; ++i) {
        const double along = i * radius * 3.0;
        const QPointF dot = across ? QPointF(centre.x() + 0.5, centre.y() + along)
                                   : QPointF(centre.x() + along, centre.y() + 0.5);
        painter.drawEllipse(dot, radius, radius);
    }
}

GrippedSplitter::GrippedSplitter(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent) {
    setHandleWidth(gripWidth(*this));
}

bool GrippedSplitter::keepSizesIn(platform::Desktop& desktop, const QString& key) {
    const QVariant remembered = desktop.remembered(key);
    const bool restored = remembered.isValid() && restoreState(remembered.toByteArray());
    connect(this, &QSplitter::splitterMoved, this,
            [this, &desktop, key] { desktop.remember(key, saveState()); });
    return restored;
}

QSplitterHandle* GrippedSplitter::createHandle() {
    return new GripHandle(orientation(), this);
}

}  // namespace trivane::app
