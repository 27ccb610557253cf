// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QApplication>
#include <QString>

namespace trivane::platform {
class Desktop;
}

/// The application object: its title captions the failure box, and an
/// exception that escapes an event handler is shown in that box while the
/// event loop goes on.
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);

    QString Title() const { return title_; }
    void SetTitle(const QString& title) { title_ = title; }

    /// Where the failure box goes; the system desktop unless a test replaces it.
    void setDesktop(trivane::platform::Desktop& desktop) { desktop_ = &desktop; }

    /// The failure box: `message`, captioned with Title(), error icon, OK.
    void ShowException(const QString& message);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    QString title_;
    trivane::platform::Desktop* desktop_;
};
