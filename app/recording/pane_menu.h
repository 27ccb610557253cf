// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>
#include <utility>
#include <vector>

class QMenu;
class QMenuBar;
class QWidget;

namespace trivane::app {

/// An empty View menu on `bar`, for listPanes to fill.
QMenu* addPaneMenu(QMenuBar& bar);

/// Fills `menu` afresh with a checked entry for each pane, named by its
/// label; unchecking an entry has `show` hide its pane, so that a record of
/// many groups leaves room for the ones looked at. Each entry's object name
/// is its pane's followed by "Shown".
void listPanes(QMenu& menu, const std::vector<std::pair<QString, QWidget*>>& panes,
               const std::function<void(QWidget*, bool)>& show);

}  // namespace trivane::app
