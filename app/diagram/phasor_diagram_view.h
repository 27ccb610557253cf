// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "formats/phasor_diagram.h"

class QLabel;

namespace trivane::app {

/// The SVG of `set` as a window draws it: its numbers written with the
/// user's decimal separator, as the figures beside it are.
QByteArray windowDiagramSvg(DiagramSet set);

/// `svg` drawn to fit `area` (keeping its proportions, centred on white).
/// The picture is drawn by Qt's SVG image plugin, which Qt loads the first
/// time it is asked for: the calculator's start never pays for it. A null
/// image when the plugin cannot draw it.
QImage renderSvg(const QByteArray& svg, QSize area);

/// The phasor diagram as every window shows it: the SVG picture, fitted to
/// its area, and its figures below it as a table. Blank, with a line that
/// says why, until it is given a diagram.
class PhasorDiagramView : public QWidget {
    Q_OBJECT
public:
    explicit PhasorDiagramView(QWidget* parent = nullptr);

    /// Draws `svg` and shows `figures` (rows of cells, the first a heading).
    void showDiagram(const QByteArray& svg, const QList<QStringList>& figures);
    /// Back to blank, saying `why` where the picture would be.
    void clearDiagram(const QString& why);

    /// The smallest area the picture is drawn in.
    void setMinimumPictureSize(QSize size);

    const QByteArray& svg() const { return svg_; }
    /// The picture as shown, at the size of its area.
    QImage picture() const;
    /// The figures as shown (empty when blank), as rich text.
    QString figuresText() const;

private:
    class Picture;

    QByteArray svg_;
    Picture* picture_;
    QLabel* figures_;
};

}  // namespace trivane::app
