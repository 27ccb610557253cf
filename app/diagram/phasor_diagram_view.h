// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "formats/phasor_diagram.h"

class QLabel;

namespace trivane::app {

/// The phasor diagram as every window shows it: the picture, laid out for
/// its area at the window's own text size, and its figures below it as a
/// table. Blank, with a line that says why, until it is given a diagram.
class PhasorDiagramView : public QWidget {
    Q_OBJECT
public:
    explicit PhasorDiagramView(QWidget* parent = nullptr);

    /// Draws `set`, its numbers written with the user's decimal separator as
    /// the figures beside it are, and shows `figures` (rows of cells, the
    /// first a heading).
    void showDiagram(DiagramSet set, const QList<QStringList>& figures);
    /// Back to blank, saying `why` where the picture would be.
    void clearDiagram(const QString& why);

    /// The smallest area the picture is drawn in, however little it needs.
    void setMinimumPictureSize(QSize size);
    /// The height that gives the picture, `width` wide, the proportions of
    /// the saved diagram (or more, where its text needs it), with the figures
    /// below it.
    int comfortableHeight(int width) const;

    /// The table of figures, below the picture unless a window puts it
    /// elsewhere (in a tab, say); it stays this view's to fill.
    QWidget* figuresWidget() const;

    /// The diagram as an SVG document, on the page a file gets; empty when blank.
    QByteArray svg() const;
    /// The picture as shown, at the size of its area; null when blank.
    QImage picture() const;
    /// The diagram as laid out for the picture's area; empty when blank.
    Drawing shownDrawing() const;
    /// Where the shown drawing's page lies in the picture's area, in pixels.
    QRectF shownPage() const;
    /// The figures as shown (empty when blank), as rich text.
    QString figuresText() const;

private:
    class Picture;

    Picture* picture_;
    QLabel* figures_;
};

}  // namespace trivane::app
