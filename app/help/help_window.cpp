// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/help/help_window.h"

#include <QFile>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "app/calculator/program_icon.h"

namespace trivane::app {

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window), browser_(nullptr) {
    setWindowTitle(QStringLiteral("Trivane Help"));
    setWindowIcon(programIcon());
    resize(760, 640);

    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("helpBrowser"));
    // Links inside the page and to files beside it stay here; addresses on the
    // web go to the desktop, which may still have a browser for those.
    browser_->setOpenLinks(true);
    browser_->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
}

bool HelpWindow::showPage(const QString& filePath) {
    const QFileInfo page(filePath);
    QFile file(filePath);
    if (!page.isFile() || !file.open(QIODevice::ReadOnly)) {
        return false;
    }
    file.close();
    browser_->setSource(QUrl::fromLocalFile(page.absoluteFilePath()), QTextDocument::HtmlResource);
    show();
    raise();
    activateWindow();
    return true;
}

}  // namespace trivane::app
