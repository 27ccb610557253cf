// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <utility>
#include <vector>

class QMenu;
class QMenuBar;
class QWidget;

namespace trivane::app {

/// A View menu on `bar` with a checked entry for each pane, named by its
/// label; unchecking an entry hides its pane, so that a record of many
/// groups leaves room for the ones looked at. Each entry's object name is
/// its pane's followed by "Shown".
QMenu* addPaneMenu(QMenuBar& bar, const std::vector<std::pair<QString, QWidget*>>& panes);

}  // namespace trivane::app
