// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/view_output.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QKeySequence>
#include <QLibrary>
#include <QLocale>
#include <QMenu>
#include <QPageSize>
#include <QPdfWriter>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <utility>

#include "platform/desktop.h"
#include "platform/file_save.h"
#include "platform/program_path.h"

namespace trivane::app {
namespace {

const QString kPaperKey = QStringLiteral("recordingWindow/paper");

using PrintReport = int (*)(QWidget*, const QString*, const void*,
                            int (*)(const void*, QPagedPaintDevice&));

int paintReport(const void* report, QPagedPaintDevice& device) {
    return static_cast<const PagedReport*>(report)->paint(device);
}

// Qt's print support costs every start of the program time and memory, so
// the dialog and printers live in a module beside the program, loaded on the
// first Print.
class SystemViewPrinter final : public ViewPrinter {
public:
    bool print(QWidget& owner, const PagedReport& report, const QString& title) override {
        failure_.clear();
        if (printReport_ == nullptr) {
            const QString folder = platform::programDirectory() + QStringLiteral("plugins");
            QLibrary module(folder + QStringLiteral("/trivane-printing"));
            printReport_ = reinterpret_cast<PrintReport>(module.resolve("trivane_print_report"));
            if (printReport_ == nullptr) {
                failure_ = whyNot(folder, module.errorString());
                return false;
            }
        }
        const int printed = printReport_(&owner, &title, &report, &paintReport);
        if (printed < 0) {
            failure_ = QStringLiteral("The printer could not print \"%1\".").arg(title);
        }
        return printed > 0;
    }
    QString failure() const override { return failure_; }

private:
    // What is missing, in words: the module itself, or what it needs.
    static QString whyNot(const QString& folder, const QString& error) {
        const QStringList found =
            QDir(folder).entryList({QStringLiteral("trivane-printing*")}, QDir::Files);
        const QString what =
            found.isEmpty() ? QStringLiteral(
                                  "the program's printing module (trivane-printing) is not "
                                  "installed in %1")
                                  .arg(QDir::toNativeSeparators(folder))
                            : QStringLiteral(
                                  "the printing module could not be loaded, most likely because "
                                  "Qt's print support (the Qt 6 PrintSupport library) is not "
                                  "installed");
        return QStringLiteral(
                   "Printing is not available: %1. Save as PDF works without it.\n\n"
                   "(%2)")
            .arg(what, error);
    }

    PrintReport printReport_ = nullptr;
    QString failure_;
};

QPageLayout layoutOf(QPageSize::PageSizeId size, QPageLayout::Orientation orientation) {
    // Margins a printer can reach on any of them.
    return QPageLayout(QPageSize(size), orientation, QMarginsF(12, 12, 12, 12),
                       QPageLayout::Millimeter);
}

}  // namespace

std::vector<PaperChoice> paperChoices(const QString& remembered) {
    std::vector<PaperChoice> papers{
        {QStringLiteral("A4 portrait"), layoutOf(QPageSize::A4, QPageLayout::Portrait)},
        {QStringLiteral("A4 landscape"), layoutOf(QPageSize::A4, QPageLayout::Landscape)},
        {QStringLiteral("Letter portrait"), layoutOf(QPageSize::Letter, QPageLayout::Portrait)},
        {QStringLiteral("Letter landscape"), layoutOf(QPageSize::Letter, QPageLayout::Landscape)}};
    // Where the user's country uses Letter, Letter first.
    const QLocale::Territory territory = QLocale().territory();
    const bool letter = territory == QLocale::UnitedStates || territory == QLocale::Canada ||
                        territory == QLocale::Mexico || territory == QLocale::Philippines;
    const QString first = !remembered.isEmpty() ? remembered
                          : letter              ? QStringLiteral("Letter portrait")
                                                : QStringLiteral("A4 portrait");
    std::stable_partition(papers.begin(), papers.end(),
                          [&](const PaperChoice& p) { return p.name == first; });
    return papers;
}

QString writeReportPdf(const PagedReport& report, const QPageLayout& layout, int dpi,
                       const QString& path, const QString& title) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setTitle(title);
        pdf.setCreator(QStringLiteral("Trivane"));
        pdf.setResolution(dpi);
        pdf.setPageLayout(layout);
        report.paint(pdf);
    }
    // Written whole or not at all, as every file the program saves.
    return platform::saveFileWhole(path, buffer.data());
}

std::unique_ptr<ViewPrinter> systemViewPrinter() {
    return std::make_unique<SystemViewPrinter>();
}

ViewOutput::ViewOutput(QMenu& menu, QWidget& owner, const PagedReport& report,
                       platform::Desktop& desktop, QString title, QString suggestedPdf)
    : QObject(&menu),
      owner_(owner),
      report_(report),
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
    if (printer_->print(owner_, report_, title_)) {
        return true;
    }
    const QString failure = printer_->failure();
    if (!failure.isEmpty()) {
        desktop_.messageBox(&owner_, failure, QStringLiteral("Print"), QMessageBox::Warning,
                            QMessageBox::Ok);
    }
    return false;
}

void ViewOutput::savePdf() {
    const QString caption = QStringLiteral("Save as PDF");
    const std::vector<PaperChoice> papers = paperChoices(desktop_.remembered(kPaperKey).toString());
    QStringList filters;
    for (const PaperChoice& paper : papers) {
        filters << QStringLiteral("PDF on %1 (*.pdf)").arg(paper.name);
    }
    QString filter;
    const QString path = desktop_.saveFileName(&owner_, caption, suggestedPdf_,
                                               filters.join(QStringLiteral(";;")), filter);
    if (path.isEmpty()) {
        return;
    }
    const auto chosen = std::find_if(papers.begin(), papers.end(), [&](const PaperChoice& p) {
        return filter == QStringLiteral("PDF on %1 (*.pdf)").arg(p.name);
    });
    const PaperChoice& paper = chosen != papers.end() ? *chosen : papers.front();
    desktop_.remember(kPaperKey, paper.name);
    // At the screen's resolution: the panes are drawn as on screen, their
    // texts at the window's size.
    const QString failure =
        writeReportPdf(report_, paper.layout, owner_.logicalDpiX(), path, title_);
    if (!failure.isEmpty()) {
        desktop_.messageBox(&owner_, failure, caption, QMessageBox::Warning, QMessageBox::Ok);
    }
}

}  // namespace trivane::app
