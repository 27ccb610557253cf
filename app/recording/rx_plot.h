// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRectF>
#include <QWidget>
#include <optional>

#include "formats/drawing.h"
#include "formats/rx_diagram.h"

namespace trivane::app {

/// The R-X diagram laid out for the widget's area at the window's text size,
/// drawn with the painter the phasor diagram uses, so that it is the picture
/// a saved SVG shows. The wheel zooms about the point under the pointer, a
/// drag pans, a double click fits the picture again.
class RxPlot : public QWidget {
    Q_OBJECT
public:
    explicit RxPlot(QWidget* parent);

    /// Draws `picture`, keeping the view the user zoomed or panned to.
    void showPicture(RxPicture picture);
    const RxPicture& picture() const { return picture_; }

    /// Zooms by `factor` (above 1: in) about `pixel`, a point of the widget.
    void zoomAbout(QPointF pixel, double factor);
    /// Moves the plane by `pixels` under the plot.
    void panBy(QPointF pixels);
    /// Back to the part of the plane that holds the whole picture.
    void fit();
    /// The view the user left; empty while it fits the picture.
    const std::optional<RxView>& view() const { return view_; }

    /// As laid out for the widget's area now.
    const Drawing& shownDrawing() const;
    /// Where the plane lies on the shown page, and the page in the widget.
    RxFrame shownFrame() const;
    QRectF shownPage() const;

signals:
    void viewChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    RxRoom room() const;
    /// A pixel of the widget as a point of the page.
    Point pageAt(QPointF pixel) const;
    void changed();

    RxPicture picture_;
    std::optional<RxView> view_;
    std::optional<QPointF> dragFrom_;
    mutable std::optional<Drawing> laidOut_;
};

}  // namespace trivane::app
