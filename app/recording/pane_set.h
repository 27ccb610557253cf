// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <vector>

class QWidget;

namespace trivane::app {

/// The property that names what a pane shows to the record's view, which
/// keeps whether it is hidden (see RecordView::showPane).
inline constexpr const char* kPaneKey = "paneKey";

/// Panes of one kind drawn against a record's time axis, as many as the
/// record calls for: one per group, one per channel shown, or one where
/// there is anything to show. The pane column stacks the panes of its sets
/// in the order the sets were given, and lays them out again whenever a set
/// says its panes changed. A set makes its panes without a parent; the
/// column takes them in, and the set deletes those it drops.
class PaneSet : public QObject {
    Q_OBJECT
public:
    explicit PaneSet(QObject* parent) : QObject(parent) {}

    /// The panes now, top to bottom. Each one's window title names it in
    /// the View menu, and its object name that of its entry there.
    virtual std::vector<QWidget*> panes() const = 0;
    /// Whether the View menu lists the panes, to be hidden for room.
    virtual bool listed() const { return true; }

signals:
    void panesChanged();
};

/// Takes `pane` out of the column at once and deletes it once no event
/// refers to it any more.
void dropPane(QWidget* pane);

}  // namespace trivane::app
