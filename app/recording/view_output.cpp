// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/view_output.h"

#include <QAction>
#include <QBuffer>
#include <QKeySequence>
#include <QMenu>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>
#include <algorithm>
#include <utility>

#include "platform/desktop.h"
#include "platform/file_save.h"

namespace trivane::app {
namespace {

class SystemViewPrinter final : public ViewPrinter {
public:
    bool print(QWidget& view, const QString& title) override {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(title);
        printer.setPageOrientation(QPageLayout::Landscape);
        QPrintDialog dialog(&printer, &view);
        if (dialog.exec() != QDialog::Accepted) {
            return false;
        }
        paintViewOnPage(view, printer, title);
        return printer.printerState() != QPrinter::Error;
    }
};

}  // namespace

void paintViewOnPage(QWidget& view, QPagedPaintDevice& device, const QString& title) {
    QPainter painter(&device);
    const QRect page = painter.viewport();
    // The view is drawn at its screen size, then scaled: its texts and lines
    // keep their proportions to the traces.
    const QSize size = view.size();
    const QFontMetrics metrics(view.font());
    const int titleHeight = metrics.lineSpacing() * 2;
    const double scale = std::min(page.width() / double(size.width()),
                                  page.height() / double(size.height() + titleHeight));
    painter.scale(scale, scale);
    painter.setFont(view.font());
    painter.drawText(QRect(0, 0, size.width(), titleHeight), Qt::AlignLeft | Qt::AlignTop, title);
    view.render(&painter, QPoint(0, titleHeight), QRegion(),
                QWidget::DrawChildren | QWidget::DrawWindowBackground);
}

QString writeViewPdf(QWidget& view, const QString& path, const QString& title) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setTitle(title);
        pdf.setCreator(QStringLiteral("Trivane"));
        pdf.setResolution(300);
        pdf.setPageOrientation(QPageLayout::Landscape);
        paintViewOnPage(view, pdf, title);
    }
    // Written whole or not at all, as every file the program saves.
    return platform::saveFileWhole(path, buffer.data());
}

ViewPrinter& systemViewPrinter() {
    static SystemViewPrinter printer;
    return printer;
}

ViewOutput::ViewOutput(QMenu& menu, QWidget& view, platform::Desktop& desktop, QString title,
                       QString suggestedPdf)
    : QObject(&menu),
      view_(view),
      desktop_(desktop),
      title_(std::move(title)),
      suggestedPdf_(std::move(suggestedPdf)),
      printer_(&systemViewPrinter()) {
    QAction* printAction = menu.addAction(QStringLiteral("&Print..."));
    printAction->setObjectName(QStringLiteral("printView"));
    printAction->setShortcut(QKeySequence::Print);
    connect(printAction, &QAction::triggered, this, &ViewOutput::print);
    QAction* pdfAction = menu.addAction(QStringLiteral("Save as P&DF..."));
    pdfAction->setObjectName(QStringLiteral("savePdf"));
    connect(pdfAction, &QAction::triggered, this, &ViewOutput::savePdf);
}

bool ViewOutput::print() {
    return printer_->print(view_, title_);
}

void ViewOutput::savePdf() {
    const QString caption = QStringLiteral("Save as PDF");
    QString filter;
    const QString path = desktop_.saveFileName(&view_, caption, suggestedPdf_,
                                               QStringLiteral("PDF files (*.pdf)"), filter);
    if (path.isEmpty()) {
        return;
    }
    const QString failure = writeViewPdf(view_, path, title_);
    if (!failure.isEmpty()) {
        desktop_.messageBox(&view_, failure, caption, QMessageBox::Warning, QMessageBox::Ok);
    }
}

}  // namespace trivane::app
