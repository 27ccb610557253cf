// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QSize>

namespace trivane::app {

/// The widths of a splitter's two panes, `sizes` as they are, changed so
/// that the second pane's picture (now `picture`, a page of the proportions
/// `pageWidth`:`pageHeight` fitted into it) is as wide as its height lets the
/// page be drawn: the picture then uses its free height instead of leaving
/// it blank. The first pane keeps at least half of the whole; the second
/// never shrinks.
QList<int> widthsForPicture(const QList<int>& sizes, QSize picture, double pageWidth,
                            double pageHeight);

}  // namespace trivane::app
