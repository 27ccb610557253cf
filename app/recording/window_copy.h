// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace trivane::app {

/// What a pasted or exported window must say for its figures to be read
/// right: which file, where in it, and how the phasors were estimated.
struct WindowContext {
    QString file;
    QString time;  ///< the cursor as the window gives it
    QString filter;
    QString values;  ///< as recorded, primary or secondary, and any scaling
};

/// One group's figures at the cursor, with which group they are.
struct GroupCopy {
    QString group;
    QString channels;  ///< the group's channels, A, B and C
    QString unit;
    /// Rows of cells, the first a heading; empty where there are none.
    QList<QStringList> figures;
    QString none;  ///< why there are no figures
};

/// A table beside the figures: a title, then rows of cells, a heading first.
struct CopiedTable {
    QString title;
    QList<QStringList> rows;
};

/// Everything a copy of the window holds, in the order it is written.
struct WindowCopy {
    WindowContext context;
    std::vector<GroupCopy> groups;
    std::vector<CopiedTable> tables;
    QString events;  ///< what happened in the record
};

/// The context as rows of two cells, name and value, for a table's head.
QList<QStringList> contextRows(const WindowContext& context);
/// A group's head: its name, channels and unit, as rows of two cells.
QList<QStringList> groupRows(const GroupCopy& group);

/// The context, each group with every figure the window shows of it, the
/// tables, then what happened in the record: rows of tab-separated cells,
/// blocks parted by an empty line.
QString windowCopyText(const WindowCopy& copy);

/// The same as an HTML document: the context, groups and tables as tables,
/// what happened as preformatted text.
QString windowCopyHtml(const WindowCopy& copy);

}  // namespace trivane::app
