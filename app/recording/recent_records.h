// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QMenu;

namespace trivane::platform {
class Desktop;
}

namespace trivane::app {

/// The records opened last, newest first, remembered from one run to the
/// next, and the File menu's Open Recent that lists them. The list is read
/// only when the menu opens, so that the calculator starts without it.
class RecentRecords : public QObject {
    Q_OBJECT
public:
    /// How many records the list keeps.
    static constexpr int kKept = 8;
    /// Where the list is remembered.
    static const QString kKey;

    /// Adds Open Recent to `file`; choosing a record calls `open` with its path.
    /// `desktop` gives where the list is remembered, asked each time, as the
    /// calculator's desktop may be set after its menus are built.
    RecentRecords(QMenu& file, std::function<platform::Desktop&()> desktop,
                  std::function<void(QString)> open);

    /// The remembered records, newest first.
    QStringList paths() const;
    /// Puts `path` first, once.
    void add(const QString& path);

    QMenu& menu() const { return *menu_; }

private:
    void fillMenu();

    std::function<platform::Desktop&()> desktop_;
    std::function<void(QString)> open_;
    QMenu* menu_;
};

}  // namespace trivane::app
