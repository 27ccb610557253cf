// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/diagram/drawing_painter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QStringList>
#include <map>
#include <utility>
#include <variant>

namespace trivane::app {
namespace {

// Paints a drawing, given in page units, onto a Qt painter or into a new image. The page is first
// scaled and centred in the target area; a visitor then draws the shapes one by one, converting
// positions, line widths and text sizes with the same origin and scale. Fonts are cached in that
// visitor for the length of one painting. The caller's painter state is put back afterwards.
QStringList familiesOf(const std::string& list) {
    QStringList families;
    for (const QString& name : QString::fromStdString(list).split(QLatin1Char(','))) {
        if (const QString trimmed = name.trimmed(); !trimmed.isEmpty()) {
            families << trimmed;
        }
    }
    return families;
}

// An empty string means black, since QColor would make an invalid colour of it.
QColor colourOf(const std::string& colour) {
    return colour.empty() ? QColor(Qt::black) : QColor(QString::fromStdString(colour));
}

// Maps the drawing's page onto the device, shape by shape.
class ShapePainter {
public:
    // One scale, taken from the width, serves both axes, so `page` must have the drawing's
    // proportions, as fittedPage ensures. The drawing's width must not be zero.
    ShapePainter(QPainter& painter, const Drawing& drawing, const QRectF& page)
        : painter_(painter),
          origin_(page.topLeft()),
          scale_(page.width() / drawing.width),
          families_(familiesOf(drawing.fontFamily)) {}

    void operator()(const FrameShape& frame) {
        // The width of 1.0 is in page units and grows with the scale like any other stroke.
        painter_.setPen(pen({frame.colour, 1.0, {}}));
        painter_.setBrush(Qt::NoBrush);
        const Box& b = frame.box;
        painter_.drawRect(QRectF(at({b.left, b.top}), at({b.right, b.bottom})));
    }

    void operator()(const PathShape& shape) {
        QPainterPath path;
        for (const PathStep& step : shape.steps) {
            // Already in device coordinates, so horizontal and vertical steps reuse one half of it
            // unconverted and convert just the coordinate they change. The 0.0 passed to `at`
            // there is a filler whose result is discarded.
            const QPointF last = path.currentPosition();
            switch (step.kind) {
                case PathStep::Kind::MoveTo:
                    path.moveTo(at({step.x, step.y}));
                    break;
                case PathStep::Kind::HorizontalTo:
                    path.lineTo(at({step.x, 0.0}).x(), last.y());
                    break;
                case PathStep::Kind::VerticalTo:
                    path.lineTo(last.x(), at({0.0, step.y}).y());
                    break;
            }
        }
        painter_.setPen(pen(shape.stroke));
        painter_.setBrush(Qt::NoBrush);
        painter_.drawPath(path);
    }

    void operator()(const CircleShape& circle) {
        painter_.setPen(pen(circle.stroke));
        painter_.setBrush(Qt::NoBrush);
        const double r = circle.radius * scale_;
        painter_.drawEllipse(at(circle.centre), r, r);
    }

    void operator()(const LineShape& line) {
        painter_.setPen(pen(line.stroke));
        painter_.drawLine(at(line.from), at(line.to));
    }

    void operator()(const TriangleShape& triangle) {
        QPen outline = pen(triangle.stroke);
        outline.setJoinStyle(Qt::MiterJoin);
        painter_.setPen(outline);
        painter_.setBrush(colourOf(triangle.fill));
        const QPolygonF corners{at(triangle.corners[0]), at(triangle.corners[1]),
                                at(triangle.corners[2])};
        painter_.drawPolygon(corners);
    }

    void operator()(const TextShape& shape) {
        const QFont& font = fontFor(shape.size, shape.bold);
        const QString text = QString::fromStdString(shape.text);
        QPointF baseline = at({shape.place.x, shape.place.y});
        // drawText starts at the left end of the baseline, so other anchors shift it by the text's
        // width. A text 40 pixels wide moves 20 left for Middle and 40 left for the remaining
        // anchor. Measuring for the painter's own device keeps the width in step with what is
        // drawn.
        if (shape.place.anchor != Anchor::Start) {
            const double advance = QFontMetricsF(font, painter_.device()).horizontalAdvance(text);
            baseline.rx() -= shape.place.anchor == Anchor::Middle ? advance / 2 : advance;
        }
        painter_.setFont(font);
        painter_.setPen(colourOf(shape.colour));
        painter_.drawText(baseline, text);
    }

    // Groups leave no mark here, but std::visit needs an overload for each kind of shape.
    void operator()(const GroupStart& /*start*/) {}
    void operator()(const GroupEnd& /*end*/) {}

private:
    QPointF at(const Point& p) const {
        return {origin_.x() + p.x * scale_, origin_.y() + p.y * scale_};
    }

    QPen pen(const Stroke& stroke) const {
        QPen pen(colourOf(stroke.colour), stroke.width * scale_, Qt::SolidLine, Qt::FlatCap,
                 Qt::MiterJoin);
        if (!stroke.dashes.empty()) {
            // A page's dashes are lengths; a pen's are in widths of the line.
            QList<qreal> pattern;
            for (const double length : stroke.dashes) {
                pattern << length / stroke.width;
            }
            pen.setDashPattern(pattern);
        }
        return pen;
    }

    // A point size that gives the page's size in the device's pixels.
    const QFont& fontFor(double size, bool bold) {
        // The scale is not part of the key because it is fixed for this painter's lifetime.
        const auto key = std::make_pair(size, bold);
        auto found = fonts_.find(key);
        if (found == fonts_.end()) {
            QFont font;
            font.setFamilies(families_);
            // Size 12 at scale 2 should be 24 pixels; on a 96 dpi device that is 24 * 72 / 96 = 18
            // points.
            font.setPointSizeF(size * scale_ * 72.0 / painter_.device()->logicalDpiY());
            font.setBold(bold);
            found = fonts_.emplace(key, font).first;
        }
        // The reference stays valid as more fonts are added, because a std::map does not move its
        // elements.
        return found->second;
    }

    QPainter& painter_;
    QPointF origin_;
    double scale_;
    QStringList families_;
    std::map<std::pair<double, bool>, QFont> fonts_;
};

}  // namespace

QRectF fittedPage(double width, double height, const QRectF& area) {
    // Keeps the divisions below from meeting a zero size; callers recognise the empty result with
    // isEmpty.
    if (width <= 0.0 || height <= 0.0 || area.isEmpty()) {
        return {};
    }
    // The smaller ratio makes both sides fit. A 200 by 100 page in a 400 by 300 area gets min(2,
    // 3) = 2, so it measures 400 by 200 with 50 pixels free above and below.
    const double scale = std::min(area.width() / width, area.height() / height);
    const QSizeF fitted(width * scale, height * scale);
    return {area.left() + (area.width() - fitted.width()) / 2,
            area.top() + (area.height() - fitted.height()) / 2, fitted.width(), fitted.height()};
}

void paintDrawing(QPainter& painter, const Drawing& drawing, const QRectF& area) {
    const QRectF page = fittedPage(drawing.width, drawing.height, area);
    // Fills the whole area, not just the page, so the margins are white and an empty page still
    // leaves a clean background.
    painter.fillRect(area, Qt::white);
    if (page.isEmpty()) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // One visitor for all shapes, so texts of the same size and weight share a font.
    ShapePainter shapes(painter, drawing, page);
    for (const Shape& shape : drawing.shapes) {
        // List order is painting order: later shapes cover earlier ones.
        std::visit(shapes, shape);
    }
    painter.restore();
}

QImage drawingImage(const Drawing& drawing, QSize size) {
    if (size.isEmpty()) {
        return {};
    }
    // The new image's pixels are uninitialised; paintDrawing's white fill covers them all, because
    // the area passed is the full image.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    paintDrawing(painter, drawing, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

}  // namespace trivane::app
