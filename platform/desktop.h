// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// The desktop services the program asks for: modal message boxes and opening
// a file with its viewer. Windows take a Desktop so that tests can watch the
// requests instead of blocking on a real box.

namespace trivane::platform {

class Desktop {
public:
    virtual ~Desktop() = default;

    /// A box modal to `owner` (to the whole program without one); returns the
    /// button that closed it.
    virtual QMessageBox::StandardButton messageBox(QWidget* owner, const QString& text,
                                                   const QString& caption, QMessageBox::Icon icon,
                                                   QMessageBox::StandardButtons buttons) = 0;

    /// Opens `filePath` with the desktop's viewer for its type; false when the
    /// file does not exist or no viewer can take it.
    virtual bool openWithViewer(QWidget* owner, const QString& filePath) = 0;
};

/// The real desktop: QMessageBox and the desktop's default viewer.
class SystemDesktop final : public Desktop {
public:
    QMessageBox::StandardButton messageBox(QWidget* owner, const QString& text,
                                           const QString& caption, QMessageBox::Icon icon,
                                           QMessageBox::StandardButtons buttons) override;
    bool openWithViewer(QWidget* owner, const QString& filePath) override;
};

/// The program's desktop. Stateless, so one instance serves every window.
Desktop& systemDesktop();

}  // namespace trivane::platform
