// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/window_copy.h"

namespace trivane::app {
namespace {

QString rowsText(const QList<QStringList>& rows) {
    QStringList lines;
    for (const QStringList& row : rows) {
        lines << row.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n'));
}

QString rowsHtml(const QList<QStringList>& rows) {
    QString html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n");
    for (const QStringList& row : rows) {
        html += QStringLiteral("<tr>");
        for (qsizetype column = 0; column < row.size(); ++column) {
            // A row's name and a row of headings (one without a name) are headers.
            const bool header = column == 0 || row.front().isEmpty();
            html += QStringLiteral("<%1 align=\"%2\">%3</%1>")
                        .arg(header ? QStringLiteral("th") : QStringLiteral("td"),
                             column == 0 ? QStringLiteral("left") : QStringLiteral("right"),
                             row[column].toHtmlEscaped());
        }
        html += QStringLiteral("</tr>\n");
    }
    return html + QStringLiteral("</table>\n");
}

}  // namespace

QList<QStringList> contextRows(const WindowContext& c) {
    return {{QStringLiteral("File"), c.file},
            {QStringLiteral("Time"), c.time},
            {QStringLiteral("Group"), c.group},
            {QStringLiteral("Channels"), c.channels},
            {QStringLiteral("Filter"), c.filter},
            {QStringLiteral("Values"), c.values},
            {QStringLiteral("Unit"), c.unit.isEmpty() ? QStringLiteral("not given") : c.unit}};
}

QString windowCopyText(const WindowContext& context, const QList<QStringList>& figures,
                       const QString& events) {
    return rowsText(contextRows(context)) + QStringLiteral("\n\n") + rowsText(figures) +
           QStringLiteral("\n\n") + events;
}

QString windowCopyHtml(const WindowContext& context, const QList<QStringList>& figures,
                       const QString& events) {
    return QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body>\n") +
           rowsHtml(contextRows(context)) + QStringLiteral("<p></p>\n") + rowsHtml(figures) +
           QStringLiteral("<pre>%1</pre>\n</body></html>\n").arg(events.toHtmlEscaped());
}

}  // namespace trivane::app
