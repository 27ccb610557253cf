// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;

namespace trivane::platform {
class Desktop;
}

namespace trivane::app {

/// `svg` drawn to fit `area` (keeping its proportions, centred on white).
/// The picture is drawn by Qt's SVG image plugin, which Qt loads the first
/// time it is asked for: the calculator's start never pays for it. A null
/// image when the plugin cannot draw it.
QImage renderSvg(const QByteArray& svg, QSize area);

/// Shows the SVG diagram of the last Calculate with its figures below it; it
/// can save the picture as SVG or PNG and copy it to the clipboard. Blank
/// until it is given a diagram.
class PhasorDiagramWindow : public QWidget {
    Q_OBJECT
public:
    explicit PhasorDiagramWindow(QWidget* parent = nullptr);

    /// Where save questions and failures go.
    void setDesktop(trivane::platform::Desktop& desktop);

    /// Draws `svg` and shows `figures` (rows of cells, the first a heading).
    void showDiagram(const QByteArray& svg, const QList<QStringList>& figures);
    /// Back to blank.
    void clearDiagram();

    const QByteArray& svg() const { return svg_; }
    /// The picture as shown, at the size of its area in the window.
    QImage picture() const;
    /// The figures as shown (empty when blank).
    QString figuresText() const;

    /// Asks where to save and writes SVG or PNG, by the name's suffix or the
    /// chosen filter.
    void saveAs();
    /// Puts the picture on the clipboard, as an image and as SVG.
    void copyPicture();

private:
    class DiagramView;
    bool writeFile(const QString& path, const QByteArray& content);

    QByteArray svg_;
    DiagramView* view_;
    QLabel* figures_;
    QPushButton* save_;
    QPushButton* copy_;
    trivane::platform::Desktop* desktop_;
};

}  // namespace trivane::app
