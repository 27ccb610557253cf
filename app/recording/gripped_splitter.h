// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSplitter>

namespace trivane::app {

/// A splitter whose handle shows itself: a line with a grip of dots in its
/// middle, as wide as a third of a line of the window's text, so that users
/// find where to drag without hunting for a pixel-wide seam.
class GrippedSplitter : public QSplitter {
    Q_OBJECT
public:
    GrippedSplitter(Qt::Orientation orientation, QWidget* parent);

protected:
    QSplitterHandle* createHandle() override;
};

}  // namespace trivane::app
