// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/pane_menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>

namespace trivane::app {

QMenu* addPaneMenu(QMenuBar& bar) {
    QMenu* menu = bar.addMenu(QStringLiteral("&View"));
    menu->setObjectName(QStringLiteral("viewMenu"));
    return menu;
}

void listPanes(QMenu& menu, const std::vector<std::pair<QString, QWidget*>>& panes,
               const std::function<void(QWidget*, bool)>& show) {
    // Groups formed anew replace their panes: entries of the old ones go.
    menu.clear();
    for (const auto& [label, pane] : panes) {
        QAction* shown = menu.addAction(label);
        shown->setObjectName(pane->objectName() + QStringLiteral("Shown"));
        shown->setCheckable(true);
        shown->setChecked(!pane->isHidden());
        QObject::connect(shown, &QAction::toggled, pane,
                         [show, pane = pane](bool visible) { show(pane, visible); });
    }
}

}  // namespace trivane::app
