// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;

namespace trivane::app {

/// The program's own help viewer, for a desktop that has none: the help page
/// in a QTextBrowser that follows the page's links and anchors.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    /// Loads `filePath` and brings the window to the front; false, with the
    /// window left as it was, when the page cannot be read.
    bool showPage(const QString& filePath);

    QTextBrowser* browser() const { return browser_; }

private:
    QTextBrowser* browser_;
};

}  // namespace trivane::app
