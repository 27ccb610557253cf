// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/application.h"

#include <exception>

#include "platform/desktop.h"

// Event delivery runs inside a try block in notify(), which passes a caught exception's text, read
// as UTF-8, to ShowException() and from there to the current Desktop.
TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv), desktop_(&trivane::platform::systemDesktop()) {}

void TApplication::ShowException(const QString& message) {
    desktop_->messageBox(activeWindow(), message, Title(), QMessageBox::Critical, QMessageBox::Ok);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowException(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowException(QString());
    }
    // Reached only after an exception; the event is reported as not handled.
    return false;
}
