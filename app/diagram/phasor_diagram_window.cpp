// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/diagram/phasor_diagram_window.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/desktop.h"
#include "platform/file_save.h"
#include "platform/frame_placement.h"

namespace trivane::app {
namespace {

const QString kSaveCaption = QStringLiteral("Save Phasor Diagram");
const QString kSvgFilter = QStringLiteral("SVG picture (*.svg)");
const QString kPngFilter = QStringLiteral("PNG picture (*.png)");

}  // namespace

PhasorDiagramWindow::PhasorDiagramWindow(QWidget* parent)
    : QWidget(parent, Qt::Window),
      view_(new PhasorDiagramView),
      scroll_(new QScrollArea(this)),
      save_(new QPushButton(QStringLiteral("Save As..."), this)),
      copy_(new QPushButton(QStringLiteral("Copy Picture"), this)),
      desktop_(&trivane::platform::systemDesktop()) {
    setWindowTitle(QStringLiteral("Phasor Diagram"));
    auto* const close = new QPushButton(QStringLiteral("Close"), this);

    auto* const buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save_);
    buttons->addWidget(copy_);
    buttons->addWidget(close);
    // The diagram keeps its text at the window's size; where the screen is too
    // small for it at that size (a large font), it scrolls rather than push
    // the window past the screen's edge.
    scroll_->setWidget(view_);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    auto* const layout = new QVBoxLayout(this);
    layout->addWidget(scroll_, 1);
    layout->addLayout(buttons);

    connect(save_, &QPushButton::clicked, this, &PhasorDiagramWindow::saveAs);
    connect(copy_, &QPushButton::clicked, this, &PhasorDiagramWindow::copyPicture);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    resize(880, 600);
    clearDiagram();
}

void PhasorDiagramWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!placed_ && !event->spontaneous()) {
        placed_ = true;
        fitTheScreen();
    }
}

// As large as the diagram and its figures ask, within the screen's free area
// and centred there: wherever the window manager would put a window this
// tall, part of it could fall past the edge. Only on the first showing: after
// that the window stays where and as large as the user left it.
void PhasorDiagramWindow::fitTheScreen() {
    const QMargins margins = layout()->contentsMargins();
    const int width =
        std::max(880, view_->minimumSizeHint().width() + margins.left() + margins.right());
    const int viewWidth = width - margins.left() - margins.right();
    const QSize wanted(width, view_->comfortableHeight(viewWidth) + layout()->spacing() +
                                  save_->sizeHint().height() + margins.top() + margins.bottom());
    trivane::platform::fitCentredOnScreen(*this, wanted);
}

void PhasorDiagramWindow::setDesktop(trivane::platform::Desktop& desktop) {
    desktop_ = &desktop;
}

void PhasorDiagramWindow::showDiagram(DiagramSet set, const QList<QStringList>& figures) {
    view_->showDiagram(std::move(set), figures);
    save_->setEnabled(true);
    copy_->setEnabled(true);
}

void PhasorDiagramWindow::clearDiagram() {
    view_->clearDiagram(QStringLiteral("Calculate to draw the phasor diagram."));
    save_->setEnabled(false);
    copy_->setEnabled(false);
}

QImage PhasorDiagramWindow::picture() const {
    return view_->picture();
}

QString PhasorDiagramWindow::figuresText() const {
    return view_->figuresText();
}

void PhasorDiagramWindow::saveAs() {
    if (svg().isEmpty()) {
        return;
    }
    QString filter = kSvgFilter;
    QString path = desktop_->saveFileName(this, kSaveCaption, QStringLiteral("phasor-diagram.svg"),
                                          kSvgFilter + QStringLiteral(";;") + kPngFilter, filter);
    if (path.isEmpty()) {
        return;
    }
    QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != u"svg" && suffix != u"png") {
        suffix = filter == kPngFilter ? QStringLiteral("png") : QStringLiteral("svg");
        path += u'.' + suffix;
    }
    QByteArray content = svg();
    if (suffix == u"png") {
        const QImage image = picture();
        QBuffer png(&content);
        png.open(QIODevice::WriteOnly);
        if (image.isNull() || !image.save(&png, "PNG")) {
            desktop_->messageBox(this, QStringLiteral("The diagram could not be drawn as PNG."),
                                 kSaveCaption, QMessageBox::Warning, QMessageBox::Ok);
            return;
        }
    }
    writeFile(path, content);
}

bool PhasorDiagramWindow::writeFile(const QString& path, const QByteArray& content) {
    const QString failure = platform::saveFileWhole(path, content);
    if (failure.isEmpty()) {
        return true;
    }
    desktop_->messageBox(this, failure, kSaveCaption, QMessageBox::Warning, QMessageBox::Ok);
    return false;
}

void PhasorDiagramWindow::copyPicture() {
    if (svg().isEmpty()) {
        return;
    }
    auto* const mime = new QMimeData;
    mime->setImageData(picture());
    mime->setData(QStringLiteral("image/svg+xml"), svg());
    QGuiApplication::clipboard()->setMimeData(mime);
}

}  // namespace trivane::app
