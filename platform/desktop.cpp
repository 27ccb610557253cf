#include "platform/desktop.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

namespace trivane::platform {
namespace {

QMessageBox::Icon iconFor(unsigned flags) {
    switch (flags & 0xF0U) {
        case MessageBoxFlags::OkErrorIcon:
            return QMessageBox::Critical;
        case MessageBoxFlags::OkWarningIcon:
            return QMessageBox::Warning;
        default:
            return QMessageBox::NoIcon;
    }
}

}  // namespace

void SystemDesktop::messageBox(QWidget* owner, const QString& text, const QString& caption,
                               unsigned flags) {
    QMessageBox box(iconFor(flags), caption, text, QMessageBox::Ok, owner);
    // Without an owner the box still has to stop the whole program.
    box.setWindowModality(owner != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    box.exec();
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

Desktop& systemDesktop() {
    static SystemDesktop desktop;
    return desktop;
}

}  // namespace trivane::platform
