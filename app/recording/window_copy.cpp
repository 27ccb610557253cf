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

QString rowsHtml(const QList<QStringList>& rows, bool headingRow = false) {
    QString html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n");
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QStringList& row = rows[r];
        html += QStringLiteral("<tr>");
        for (qsizetype column = 0; column < row.size(); ++column) {
            // A row's name and a row of headings (one without a name, or a
            // table's first) are headers.
            const bool header = column == 0 || row.front().isEmpty() || (headingRow && r == 0);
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
            {QStringLiteral("Filter"), c.filter},
            {QStringLiteral("Values"), c.values}};
}

QList<QStringList> groupRows(const GroupCopy& g) {
    QList<QStringList> rows{
        {QStringLiteral("Group"), g.group},
        {QStringLiteral("Channels"), g.channels},
        {QStringLiteral("Unit"), g.unit.isEmpty() ? QStringLiteral("not given") : g.unit}};
    if (g.figures.isEmpty()) {
        rows.push_back({QStringLiteral("Figures"), g.none});
    }
    return rows;
}

QString windowCopyText(const WindowCopy& copy) {
    QStringList blocks{rowsText(contextRows(copy.context))};
    for (const GroupCopy& group : copy.groups) {
        QString block = rowsText(groupRows(group));
        if (!group.figures.isEmpty()) {
            block += QLatin1Char('\n') + rowsText(group.figures);
        }
        blocks << block;
    }
    for (const CopiedTable& table : copy.tables) {
        blocks << table.title + QLatin1Char('\n') + rowsText(table.rows);
    }
    blocks << copy.events;
    return blocks.join(QStringLiteral("\n\n"));
}

QString windowCopyHtml(const WindowCopy& copy) {
    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body>\n") +
                   rowsHtml(contextRows(copy.context));
    for (const GroupCopy& group : copy.groups) {
        html += QStringLiteral("<p></p>\n") + rowsHtml(groupRows(group));
        if (!group.figures.isEmpty()) {
            html += rowsHtml(group.figures);
        }
    }
    for (const CopiedTable& table : copy.tables) {
        html += QStringLiteral("<p><b>%1</b></p>\n").arg(table.title.toHtmlEscaped()) +
                rowsHtml(table.rows, true);
    }
    return html +
           QStringLiteral("<pre>%1</pre>\n</body></html>\n").arg(copy.events.toHtmlEscaped());
}

}  // namespace trivane::app
