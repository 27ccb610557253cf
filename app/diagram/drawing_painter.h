// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QRectF>
#include <QSize>

#include "formats/drawing.h"

class QPainter;

namespace trivane::app {

/// Where a page of `width` by `height` lies when fitted into `area`,
/// keeping its proportions, centred.
QRectF fittedPage(double width, double height, const QRectF& area);

/// Paints `drawing` fitted into `area` (see fittedPage) on a white page.
/// Texts are set at the size the fitted page gives them, rather than drawn
/// at the page's size and scaled, so that they stay as sharp as the
/// window's own.
void paintDrawing(QPainter& painter, const Drawing& drawing, const QRectF& area);

/// `drawing` painted into an image of `size`, white where the page does not
/// reach; null when `size` is empty.
QImage drawingImage(const Drawing& drawing, QSize size);

}  // namespace trivane::app
