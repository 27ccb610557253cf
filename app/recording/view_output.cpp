// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/view_output.h"

#include <QAction>
#include <QBuffer>
#include <QKeySequence>
#include <QLibrary>
#include <QMenu>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QWidget>
#include <algorithm>
#include <utility>

#include "platform/desktop.h"
#include "platform/file_save.h"
#include "platform/program_path.h"

namespace trivane::app {
namespace {

using PrintView = int (*)(QWidget*, const QString*,
                          void (*)(QWidget&, QPagedPaintDevice&, const QString&));

// Qt's print support costs every start of the program time and memory, so
// the dialog and printers live in a module beside the program, loaded on the
// first Print.
class SystemViewPrinter final : public ViewPrinter {
public:
    bool print(QWidget& view, const QString& title) override {
        failure_.clear();
        if (printView_ == nullptr) {
            QLibrary module(platform::programDirectory() +
                            QStringLiteral("plugins/trivane-printing"));
            printView_ = reinterpret_cast<PrintView>(module.resolve("trivane_print_view"));
            if (printView_ == nullptr) {
                failure_ =
                    QStringLiteral("Printing is not available: %1.").arg(module.errorString());
                return false;
            }
        }
        const int printed = printView_(&view, &title, &paintViewOnPage);
        if (printed < 0) {
            failure_ = QStringLiteral("The printer could not print \"%1\".").arg(title);
        }
        return printed > 0;
    }
    QString failure() const override { return failure_; }

private:
    PrintView printView_ = nullptr;
    QString failure_;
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

std::unique_ptr<ViewPrinter> systemViewPrinter() {
    return std::make_unique<SystemViewPrinter>();
}

ViewOutput::ViewOutput(QMenu& menu, QWidget& view, platform::Desktop& desktop, QString title,
                       QString suggestedPdf)
    : QObject(&menu),
      view_(view),
      desktop_(desktop),
      title_(std::move(title)),
      suggestedPdf_(std::move(suggestedPdf)),
      systemPrinter_(systemViewPrinter()),
      printer_(systemPrinter_.get()) {
    QAction* printAction = menu.addAction(QStringLiteral("&Print..."));
    printAction->setObjectName(QStringLiteral("printView"));
    printAction->setShortcut(QKeySequence::Print);
    connect(printAction, &QAction::triggered, this, &ViewOutput::print);
    QAction* pdfAction = menu.addAction(QStringLiteral("Save as P&DF..."));
    pdfAction->setObjectName(QStringLiteral("savePdf"));
    connect(pdfAction, &QAction::triggered, this, &ViewOutput::savePdf);
}

bool ViewOutput::print() {
    if (printer_->print(view_, title_)) {
        return true;
    }
    const QString failure = printer_->failure();
    if (!failure.isEmpty()) {
        desktop_.messageBox(&view_, failure, QStringLiteral("Print"), QMessageBox::Warning,
                            QMessageBox::Ok);
    }
    return false;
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
