// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/help/help_window.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QStyle>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include "app/calculator/program_icon.h"
#include "app/help/help_browser.h"

namespace trivane::app {

// Builds a help viewer from a tool bar and a HelpBrowser, and loads local pages into it. The
// browser keeps the history: the two actions call its backward and forward slots, and its
// availability signals enable or disable them. showPage checks the file first, then sets it as the
// source and raises the window.
HelpWindow::HelpWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), browser_(nullptr), back_(nullptr), forward_(nullptr) {
    setWindowTitle(QStringLiteral("Trivane Help"));
    setWindowIcon(programIcon());
    resize(760, 640);

    browser_ = new HelpBrowser(this);
    browser_->setObjectName(QStringLiteral("helpBrowser"));
    // Links inside the page and to files beside it stay here; addresses on the
    // web go to the desktop, which may still have a browser for those.
    browser_->setOpenLinks(true);
    browser_->setOpenExternalLinks(true);

    auto* toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    back_ = toolBar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), tr("Back"), browser_,
                               &QTextBrowser::backward);
    back_->setShortcut(QKeySequence::Back);
    // Nothing has been visited yet; from here on the browser's signal sets the state.
    back_->setEnabled(false);
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QAction::setEnabled);
    forward_ = toolBar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), tr("Forward"),
                                  browser_, &QTextBrowser::forward);
    forward_->setShortcut(QKeySequence::Forward);
    forward_->setEnabled(false);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QAction::setEnabled);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(browser_);
}

bool HelpWindow::showPage(const QString& filePath) {
    const QFileInfo page(filePath);
    QFile file(filePath);
    // isFile turns away directories, and opening the file proves that it can be read before the
    // browser or the window changes.
    if (!page.isFile() || !file.open(QIODevice::ReadOnly)) {
        return false;
    }
    file.close();
    // The type is given as HTML whatever the file's suffix, and HelpBrowser::loadResource takes
    // inline drawings out of resources of that type. An absolute path frees the page from the
    // working directory.
    browser_->setSource(QUrl::fromLocalFile(page.absoluteFilePath()), QTextDocument::HtmlResource);
    show();
    raise();
    activateWindow();
    return true;
}

}  // namespace trivane::app
