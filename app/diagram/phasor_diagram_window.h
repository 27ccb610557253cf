// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QStringList>
#include <QWidget>

#include "app/diagram/phasor_diagram_view.h"

class QPushButton;
class QScrollArea;
class QShowEvent;

namespace trivane::platform {
class Desktop;
}

namespace trivane::app {

/// Shows the phasor diagram of the last Calculate with its figures below it; it
/// can save the picture as SVG or PNG and copy it to the clipboard. Blank
/// until it is given a diagram.
class PhasorDiagramWindow : public QWidget {
    Q_OBJECT
public:
    explicit PhasorDiagramWindow(QWidget* parent = nullptr);

    /// Where save questions and failures go.
    void setDesktop(trivane::platform::Desktop& desktop);

    /// Draws `set` and shows `figures` (rows of cells, the first a heading).
    void showDiagram(DiagramSet set, const QList<QStringList>& figures);
    /// Back to blank.
    void clearDiagram();

    /// The diagram as SVG; empty when blank.
    QByteArray svg() const { return view_->svg(); }
    /// The picture as shown, at the size of its area in the window.
    QImage picture() const;
    /// The figures as shown (empty when blank).
    QString figuresText() const;

    /// Asks where to save and writes SVG or PNG, by the name's suffix or the
    /// chosen filter.
    void saveAs();
    /// Puts the picture on the clipboard, as an image and as SVG.
    void copyPicture();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool writeFile(const QString& path, const QByteArray& content);
    void fitTheScreen();

    PhasorDiagramView* view_;
    QScrollArea* scroll_;
    bool placed_ = false;
    QPushButton* save_;
    QPushButton* copy_;
    trivane::platform::Desktop* desktop_;
};

}  // namespace trivane::app
