// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/help/inline_figures.h"

#include <QRegularExpression>

namespace trivane::app {

namespace {

// Takes the SVG drawings out of an HTML page by pattern matching and leaves numbered image
// references in their place. takeInlineFigures walks the matches in page order, copying the text
// between them and collecting the SVG texts. The number in each reference is the drawing's index
// in that list, so the list must keep its order for a viewer to find the right one. Sizes are read
// from the opening tag alone.
int attributeNumber(const QString& openingTag, const QString& name) {
    const QRegularExpression attribute(QStringLiteral("\\b%1=\"([0-9]+)\"").arg(name));
    const QRegularExpressionMatch match = attribute.match(openingTag);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QString openingTag(const QString& svg) {
    const qsizetype end = svg.indexOf(QLatin1Char('>'));
    // Without a ">" the whole text counts as the tag.
    return end < 0 ? svg : svg.left(end + 1);
}

QString titleOf(const QString& svg) {
    static const QRegularExpression title(QStringLiteral("<title>(.*?)</title>"),
                                          QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = title.match(svg);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

}  // namespace

QSize figureSize(const QString& svg) {
    const QString tag = openingTag(svg);
    const int width = attributeNumber(tag, QStringLiteral("width"));
    const int height = attributeNumber(tag, QStringLiteral("height"));
    // Attributes must be plain digits: width="100%" does not match, gives -1 and so makes the size
    // invalid. Zero, which toInt also returns on overflow, is refused too.
    return width > 0 && height > 0 ? QSize(width, height) : QSize();
}

PageWithFigures takeInlineFigures(const QString& html) {
    // The lazy ".*?" stops at the first closing tag, so two drawings on a page stay two matches,
    // and the dot option lets one span lines.
    static const QRegularExpression drawing(QStringLiteral("<svg\\b.*?</svg>"),
                                            QRegularExpression::DotMatchesEverythingOption);
    PageWithFigures page;
    qsizetype copied = 0;
    QRegularExpressionMatchIterator drawings = drawing.globalMatch(html);
    while (drawings.hasNext()) {
        const QRegularExpressionMatch match = drawings.next();
        QString svg = match.captured(0);
        // A drawing standing alone is a file of its own, which needs the
        // namespace a page's inline drawing inherits.
        if (!openingTag(svg).contains(QStringLiteral("xmlns="))) {
            // Position 4 is just after "<svg", before the other attributes.
            svg.insert(4, QStringLiteral(" xmlns=\"http://www.w3.org/2000/svg\""));
        }
        const QSize size = figureSize(svg);
        // The size is taken before the append below, so the first drawing gets 0, its index in
        // figures.
        QString image = QStringLiteral("<img src=\"%1:%2\"")
                            .arg(QLatin1String(kFigureScheme))
                            .arg(page.figures.size());
        if (size.isValid()) {
            image +=
                QStringLiteral(" width=\"%1\" height=\"%2\"").arg(size.width()).arg(size.height());
        }
        // A double quote in the title would end the attribute early.
        image += QStringLiteral(" alt=\"%1\">")
                     .arg(titleOf(svg).replace(QLatin1Char('"'), QStringLiteral("&quot;")));
        // `copied` is the end of the previous match. In "ab<svg></svg>cd" the match runs from 2 to
        // 13: "ab" is copied here, and "cd" after the loop.
        page.html += html.mid(copied, match.capturedStart() - copied);
        page.html += image;
        copied = match.capturedEnd();
        page.figures.append(svg);
    }
    // With no drawings, this copies the whole page.
    page.html += html.mid(copied);
    return page;
}

}  // namespace trivane::app
