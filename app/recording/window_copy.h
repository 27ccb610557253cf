// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace trivane::app {

/// What a pasted or exported window must say for its figures to be read
/// right: which file, where in it, which group and channels, how the phasors
/// were estimated and in which units.
struct WindowContext {
    QString file;
    QString time;  ///< the cursor as the window gives it
    QString group;
    QString channels;  ///< the group's channels, A, B and C
    QString filter;
    QString values;  ///< as recorded, primary or secondary, and any scaling
    QString unit;
};

/// The context as rows of two cells, name and value, for a table's head.
QList<QStringList> contextRows(const WindowContext& context);

/// The context, then every figure the window shows, then what happened in
/// the record: rows of tab-separated cells, blocks parted by an empty line.
QString windowCopyText(const WindowContext& context, const QList<QStringList>& figures,
                       const QString& events);

/// The same as an HTML document: the context and figures as tables, what
/// happened as preformatted text.
QString windowCopyHtml(const WindowContext& context, const QList<QStringList>& figures,
                       const QString& events);

}  // namespace trivane::app
