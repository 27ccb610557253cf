// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/phasor_diagram_window.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include "platform/desktop.h"

namespace trivane::app {
namespace {

// Shows a phasor diagram given as SVG text, with its figures in a table below, and saves or copies
// it. The window keeps the SVG for export and passes it on to DiagramView, which turns it into an
// image of its own size through renderSvg and caches that image. Painting, PNG saving and copying
// share the cached image, while SVG output uses the text as it was given. showDiagram and
// clearDiagram must therefore change the window's text, the view's text and the buttons together.
const QString kSaveCaption = QStringLiteral("Save Phasor Diagram");
const QString kSvgFilter = QStringLiteral("SVG picture (*.svg)");
const QString kPngFilter = QStringLiteral("PNG picture (*.png)");

// Builds one table row per list, marking the first row and the first column as headings. The first
// column is aligned left and the others right, so that numbers line up. Rows may differ in length;
// no rows give an empty table.
QString figuresHtml(const QList<QStringList>& rows) {
    QString html = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"2\">");
    for (qsizetype r = 0; r < rows.size(); ++r) {
        html += QStringLiteral("<tr>");
        for (qsizetype c = 0; c < rows[r].size(); ++c) {
            const bool heading = r == 0 || c == 0;
            // All three places are filled in one pass, so a "%1" inside a cell is not replaced in
            // turn. Escaping keeps "<" and "&" in a cell as text.
            html += QStringLiteral("<%1 align=\"%2\" style=\"padding: 0 8px\">%3</%1>")
                        .arg(heading ? QStringLiteral("th") : QStringLiteral("td"),
                             c == 0 ? QStringLiteral("left") : QStringLiteral("right"),
                             rows[r][c].toHtmlEscaped());
        }
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

}  // namespace

// Draws `svg` centred on a white image of exactly `area`, keeping its proportions. Returns a null
// image when the area is empty or the SVG cannot be read, which callers test with isNull.
QImage renderSvg(const QByteArray& svg, QSize area) {
    QBuffer buffer;
    buffer.setData(svg);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "svg");
    const QSize natural = reader.size();
    // The size is invalid when no reader for SVG is available or the text is not readable as SVG.
    if (!natural.isValid() || area.isEmpty()) {
        return {};
    }
    // A natural size of 800 by 400 in an area of 520 by 240 becomes 480 by 240: the height sets
    // the limit, since the full width of 520 would need 260.
    const QSize fitted = natural.scaled(area, Qt::KeepAspectRatio);
    // Must come before read(), so that the shapes are drawn at the final size instead of being
    // enlarged as pixels.
    reader.setScaledSize(fitted);
    const QImage drawn = reader.read();
    if (drawn.isNull()) {
        return {};
    }
    QImage canvas(area, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    // Half the spare room goes on each side: with 480 by 240 in 520 by 240, the drawing starts at
    // x 20, y 0.
    painter.drawImage((area.width() - fitted.width()) / 2, (area.height() - fitted.height()) / 2,
                      drawn);
    return canvas;
}

// Paints the diagram at its own size; drawn again only when the size or the
// diagram changes.
class PhasorDiagramWindow::DiagramView : public QWidget {
public:
    explicit DiagramView(QWidget* parent) : QWidget(parent) {
        setMinimumSize(520, 240);
        setAutoFillBackground(true);
        QPalette white = palette();
        white.setColor(QPalette::Window, Qt::white);
        white.setColor(QPalette::WindowText, QColor(0x55, 0x55, 0x55));
        setPalette(white);
    }

    void setSvg(const QByteArray& svg) {
        svg_ = svg;
        // A new diagram at an unchanged size would otherwise pass the size test in picture() and
        // show the old image.
        cache_ = QImage();
        update();
    }

    // Returns the cached image, rendering it first when its size differs from the widget's. A null
    // image measures 0 by 0, so after a failed rendering the next call tries again.
    QImage picture() const {
        if (cache_.size() != size()) {
            cache_ = svg_.isEmpty() ? QImage() : renderSvg(svg_, size());
        }
        return cache_;
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        if (svg_.isEmpty()) {
            painter.drawText(rect(), Qt::AlignCenter,
                             QStringLiteral("Calculate to draw the phasor diagram."));
            return;
        }
        // Uses the cache, so a repaint without a change of size or diagram does not parse the SVG
        // again.
        const QImage drawn = picture();
        if (drawn.isNull()) {
            painter.drawText(rect(), Qt::AlignCenter,
                             QStringLiteral("The diagram cannot be drawn: Qt's SVG image "
                                            "plugin is missing."));
            return;
        }
        painter.drawImage(0, 0, drawn);
    }

private:
    QByteArray svg_;
    // Mutable because the const picture() fills it on demand.
    mutable QImage cache_;
};

PhasorDiagramWindow::PhasorDiagramWindow(QWidget* parent)
    : QWidget(parent, Qt::Window),
      view_(new DiagramView(this)),
      figures_(new QLabel(this)),
      save_(new QPushButton(QStringLiteral("Save As..."), this)),
      copy_(new QPushButton(QStringLiteral("Copy Picture"), this)),
      desktop_(&trivane::platform::systemDesktop()) {
    setWindowTitle(QStringLiteral("Phasor Diagram"));
    figures_->setTextFormat(Qt::RichText);
    figures_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    figures_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto* const close = new QPushButton(QStringLiteral("Close"), this);

    auto* const buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save_);
    buttons->addWidget(copy_);
    buttons->addWidget(close);
    auto* const layout = new QVBoxLayout(this);
    layout->addWidget(view_, 1);
    layout->addWidget(figures_);
    layout->addLayout(buttons);

    connect(save_, &QPushButton::clicked, this, &PhasorDiagramWindow::saveAs);
    connect(copy_, &QPushButton::clicked, this, &PhasorDiagramWindow::copyPicture);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    resize(880, 600);
    // Ends construction in the blank state, with both export buttons disabled; the buttons and the
    // view must exist by now.
    clearDiagram();
}

void PhasorDiagramWindow::setDesktop(trivane::platform::Desktop& desktop) {
    // Only the address is kept, so `desktop` has to stay alive while this window may save.
    desktop_ = &desktop;
}

void PhasorDiagramWindow::showDiagram(const QByteArray& svg, const QList<QStringList>& figures) {
    // This copy serves saving and copying as SVG; the view holds the same text for drawing.
    svg_ = svg;
    view_->setSvg(svg_);
    figures_->setText(figuresHtml(figures));
    save_->setEnabled(true);
    copy_->setEnabled(true);
}

void PhasorDiagramWindow::clearDiagram() {
    // Emptied before it is handed on: an empty text is what makes the view show its hint and what
    // stops saveAs and copyPicture.
    svg_.clear();
    view_->setSvg(svg_);
    figures_->clear();
    save_->setEnabled(false);
    copy_->setEnabled(false);
}

QImage PhasorDiagramWindow::picture() const {
    return view_->picture();
}

QString PhasorDiagramWindow::figuresText() const {
    return figures_->text();
}

void PhasorDiagramWindow::saveAs() {
    // Callers can reach this without the button, so its disabled state is not enough.
    if (svg_.isEmpty()) {
        return;
    }
    QString filter = kSvgFilter;
    QString path = desktop_->saveFileName(this, kSaveCaption, QStringLiteral("phasor-diagram.svg"),
                                          kSvgFilter + QStringLiteral(";;") + kPngFilter, filter);
    if (path.isEmpty()) {
        return;
    }
    QString suffix = QFileInfo(path).suffix().toLower();
    // The typed suffix wins over the filter. "run.2" has the suffix "2", so with the SVG filter it
    // becomes "run.2.svg", while "run.PNG" keeps its name and is written as PNG.
    if (suffix != u"svg" && suffix != u"png") {
        suffix = filter == kPngFilter ? QStringLiteral("png") : QStringLiteral("svg");
        path += u'.' + suffix;
    }
    QByteArray content = svg_;
    if (suffix == u"png") {
        const QImage image = picture();
        QBuffer png(&content);
        png.open(QIODevice::WriteOnly);
        if (image.isNull() || !image.save(&png, "PNG")) {
            desktop_->messageBox(this, QStringLiteral("The diagram could not be drawn as PNG."),
                                 kSaveCaption, QMessageBox::Warning, QMessageBox::Ok);
            // Returning here means writeFile is not reached and the target stays as it was.
            return;
        }
    }
    writeFile(path, content);
}

bool PhasorDiagramWindow::writeFile(const QString& path, const QByteArray& content) {
    // Written beside the target and renamed over it: a failed save never
    // leaves half a file where a good one stood.
    QSaveFile file(path);
    // The order matters: commit() puts the new file in place, so it runs only after the full
    // length was accepted. If a step fails, the later ones are skipped and the temporary file is
    // dropped with `file`.
    if (file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit()) {
        return true;
    }
    // errorString is read from the same QSaveFile, so the message carries the reason that the
    // failed step left there.
    desktop_->messageBox(
        this,
        QStringLiteral("The diagram could not be saved as\n%1:\n%2").arg(path, file.errorString()),
        kSaveCaption, QMessageBox::Warning, QMessageBox::Ok);
    return false;
}

void PhasorDiagramWindow::copyPicture() {
    if (svg_.isEmpty()) {
        return;
    }
    // Offers two forms of the diagram, pixels at the view's current size and the SVG text, so the
    // receiving program can take the one it supports. The clipboard owns the object once
    // setMimeData is called.
    auto* const data = new QMimeData;
    data->setImageData(picture());
    data->setData(QStringLiteral("image/svg+xml"), svg_);
    QGuiApplication::clipboard()->setMimeData(data);
}

}  // namespace trivane::app
