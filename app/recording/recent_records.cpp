// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/recent_records.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include "platform/desktop.h"

namespace trivane::app {

const QString RecentRecords::kKey = QStringLiteral("recording/recent");

RecentRecords::RecentRecords(QMenu& file, std::function<platform::Desktop&()> desktop,
                             std::function<void(QString)> open)
    : QObject(&file), desktop_(std::move(desktop)), open_(std::move(open)) {
    menu_ = file.addMenu(QStringLiteral("Open &Recent"));
    menu_->setObjectName(QStringLiteral("recentRecords"));
    connect(menu_, &QMenu::aboutToShow, this, &RecentRecords::fillMenu);
}

QStringList RecentRecords::paths() const {
    return desktop_().remembered(kKey).toStringList();
}

void RecentRecords::add(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList list = paths();
    list.removeAll(absolute);
    list.prepend(absolute);
    desktop_().remember(kKey, QStringList(list.mid(0, kKept)));
}

void RecentRecords::fillMenu() {
    menu_->clear();
    const QStringList list = paths();
    if (list.isEmpty()) {
        menu_->addAction(QStringLiteral("No records yet"))->setEnabled(false);
        return;
    }
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString& path = list[i];
        // Numbered for the keyboard; the name first, as the path may be long.
        // A name's own "&" is no shortcut.
        const auto shown = [](QString name) {
            return name.replace(QLatin1Char('&'), QStringLiteral("&&"));
        };
        const QFileInfo file(path);
        QAction* action = menu_->addAction(
            QStringLiteral("&%1 %2  (%3)")
                .arg(i + 1)
                .arg(shown(file.fileName()), shown(QDir::toNativeSeparators(file.absolutePath()))));
        action->setData(path);
        connect(action, &QAction::triggered, this, [this, path] { open_(path); });
    }
}

}  // namespace trivane::app
