// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

#include "formats/phasor_diagram.h"

class QLabel;

namespace trivane::app {

/// The diagram of `set` as a window draws it: its numbers written with the
/// user's decimal separator, as the figures beside it are.
Drawing windowDiagram(DiagramSet set);

/// The phasor diagram as every window shows it: the picture, fitted to its
/// area, and its figures below it as a table. Blank, with a line that says
/// why, until it is given a diagram.
class PhasorDiagramView : public QWidget {
    Q_OBJECT
public:
    explicit PhasorDiagramView(QWidget* parent = nullptr);

    /// Draws `diagram` and shows `figures` (rows of cells, the first a heading).
    void showDiagram(Drawing diagram, const QList<QStringList>& figures);
    /// Back to blank, saying `why` where the picture would be.
    void clearDiagram(const QString& why);

    /// The smallest area the picture is drawn in.
    void setMinimumPictureSize(QSize size);

    /// The diagram as an SVG document; empty when blank.
    QByteArray svg() const;
    /// The picture as shown, at the size of its area; null when blank.
    QImage picture() const;
    /// The figures as shown (empty when blank), as rich text.
    QString figuresText() const;

private:
    class Picture;

    Picture* picture_;
    QLabel* figures_;
};

}  // namespace trivane::app
