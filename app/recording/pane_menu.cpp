// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/pane_menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>

namespace trivane::app {

QMenu* addPaneMenu(QMenuBar& bar, const std::vector<std::pair<QString, QWidget*>>& panes) {
    QMenu* menu = bar.addMenu(QStringLiteral("&View"));
    menu->setObjectName(QStringLiteral("viewMenu"));
    for (const auto& [label, pane] : panes) {
        QAction* shown = menu->addAction(label);
        shown->setObjectName(pane->objectName() + QStringLiteral("Shown"));
        shown->setCheckable(true);
        shown->setChecked(true);
        QObject::connect(shown, &QAction::toggled, pane, &QWidget::setVisible);
    }
    return menu;
}

}  // namespace trivane::app
