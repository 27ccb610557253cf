// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/desktop.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>

namespace trivane::platform {
QMessageBox::StandardButton SystemDesktop::messageBox(QWidget* owner, const QString& text,
                                                      const QString& caption,
                                                      QMessageBox::Icon icon,
                                                      QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, caption, text, buttons, owner);
    // Without an owner the box still has to stop the whole program.
    box.setWindowModality(owner != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    box.exec();
    return box.standardButton(box.clickedButton());
}

bool SystemDesktop::openWithViewer(QWidget* /*owner*/, const QString& filePath) {
    // The desktop's launcher runs detached and reports success even for a
    // file it cannot open, so what can be checked here is checked first.
    const QFileInfo file(filePath);
    if (filePath.isEmpty() || !file.isFile() || !file.isReadable()) {
        return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}

QString SystemDesktop::openFileName(QWidget* owner, const QString& caption,
                                    const QString& filters) {
    // The filters may spell letter cases out as [cC]-style sets, which are
    // the program's business, not the user's.
    return QFileDialog::getOpenFileName(owner, caption, QString(), filters, nullptr,
                                        QFileDialog::HideNameFilterDetails);
}

QString SystemDesktop::saveFileName(QWidget* owner, const QString& caption,
                                    const QString& suggestedPath, const QString& filters,
                                    QString& selectedFilter) {
    return QFileDialog::getSaveFileName(owner, caption, suggestedPath, filters, &selectedFilter);
}

// ~/.config/trivane/trivane.conf, whatever name the binary was started under.
QVariant SystemDesktop::remembered(const QString& key) const {
    return QSettings(QStringLiteral("trivane"), QStringLiteral("trivane")).value(key);
}

void SystemDesktop::remember(const QString& key, const QVariant& value) {
    QSettings settings(QStringLiteral("trivane"), QStringLiteral("trivane"));
    if (value.isValid()) {
        settings.setValue(key, value);
    } else {
        settings.remove(key);
    }
}

Desktop& systemDesktop() {
    static SystemDesktop desktop;
    return desktop;
}

}  // namespace trivane::platform
