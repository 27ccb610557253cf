// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>

class QAction;
class QTextBrowser;

namespace trivane::app {

/// The program's own help viewer, for a desktop that has none: the help page
/// in a QTextBrowser that follows the page's links and anchors, with its
/// drawings, and Back and Forward through the places visited.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    /// Loads `filePath` and brings the window to the front; false, with the
    /// window left as it was, when the page cannot be read.
    bool showPage(const QString& filePath);

    QTextBrowser* browser() const { return browser_; }
    QAction* backAction() const { return back_; }
    QAction* forwardAction() const { return forward_; }

private:
    QTextBrowser* browser_;
    QAction* back_;
    QAction* forward_;
};

}  // namespace trivane::app
