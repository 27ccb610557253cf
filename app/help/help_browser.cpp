// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/help/help_browser.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QTextDocument>
#include <QUrl>

#include "app/help/inline_figures.h"

namespace trivane::app {

namespace {

QString pageText(const QVariant& loaded) {
    if (loaded.typeId() == QMetaType::QString) {
        return loaded.toString();
    }
    // The page is written in UTF-8, as its meta tag says.
    return QString::fromUtf8(loaded.toByteArray());
}

QImage drawing(const QString& svg, qreal pixelRatio) {
    QByteArray bytes = svg.toUtf8();
    QBuffer buffer(&bytes);
    // The image-format plug-in draws the SVG; the program itself does not
    // link Qt's SVG module for a page it may never open.
    QImageReader reader(&buffer, "svg");
    const QSize size = figureSize(svg);
    if (size.isValid()) {
        reader.setScaledSize(size * pixelRatio);
    }
    QImage image = reader.read();
    image.setDevicePixelRatio(pixelRatio);
    return image;
}

}  // namespace

HelpBrowser::HelpBrowser(QWidget* parent) : QTextBrowser(parent) {}

QVariant HelpBrowser::loadResource(int type, const QUrl& name) {
    if (type == QTextDocument::ImageResource && name.scheme() == QLatin1String(kFigureScheme)) {
        bool isNumber = false;
        const int index = name.path().toInt(&isNumber);
        if (isNumber && index >= 0 && index < figures_.size()) {
            return drawing(figures_.at(index), devicePixelRatioF());
        }
        return {};
    }
    QVariant loaded = QTextBrowser::loadResource(type, name);
    if (type != QTextDocument::HtmlResource || !loaded.isValid()) {
        return loaded;
    }
    PageWithFigures page = takeInlineFigures(pageText(loaded));
    figures_ = page.figures;
    return page.html;
}

}  // namespace trivane::app
