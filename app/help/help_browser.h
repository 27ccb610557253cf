// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <QTextBrowser>

namespace trivane::app {

/// A QTextBrowser that shows the page's inline SVG drawings, which Qt's rich
/// text does not render: each becomes an image drawn from the same SVG text,
/// at the screen's pixel ratio, when the page is loaded.
class HelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit HelpBrowser(QWidget* parent = nullptr);

    QVariant loadResource(int type, const QUrl& name) override;

private:
    QStringList figures_;
};

}  // namespace trivane::app
