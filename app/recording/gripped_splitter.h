// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSplitter>

class QPainter;

namespace trivane::platform {
class Desktop;
}

namespace trivane::app {

/// How wide a grip is drawn: a third of a line of `widget`'s text, so that
/// users find where to drag without hunting for a pixel-wide seam.
int gripWidth(const QWidget& widget);
/// Draws `handle` as a grip between panes laid out along `orientation`: a
/// line down its length and a grip of dots in its middle.
void paintGrip(QPainter& painter, const QWidget& handle, Qt::Orientation orientation);

/// A splitter whose handle shows itself: a line with a grip of dots in its
/// middle, as wide as a third of a line of the window's text, so that users
/// find where to drag without hunting for a pixel-wide seam.
class GrippedSplitter : public QSplitter {
    Q_OBJECT
public:
    GrippedSplitter(Qt::Orientation orientation, QWidget* parent);

    /// Takes the sizes its user last dragged it to under `key`, where there
    /// are any, and remembers them there whenever the user drags it again.
    /// True where it took remembered sizes.
    bool keepSizesIn(platform::Desktop& desktop, const QString& key);

protected:
    QSplitterHandle* createHandle() override;
};

}  // namespace trivane::app
