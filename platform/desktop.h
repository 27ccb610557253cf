#pragma once

#include <QString>

class QWidget;

// The desktop services the program asks for: modal message boxes and opening
// a file with its viewer. Windows take a Desktop so that tests can watch the
// requests instead of blocking on a real box.

namespace trivane::platform {

namespace MessageBoxFlags {
inline constexpr unsigned OkNoIcon = 0x00;
inline constexpr unsigned OkErrorIcon = 0x10;
inline constexpr unsigned OkWarningIcon = 0x30;
}  // namespace MessageBoxFlags

class Desktop {
public:
    virtual ~Desktop() = default;

    /// A modal box with one OK button, modal to `owner`; returns when closed.
    virtual void messageBox(QWidget* owner, const QString& text, const QString& caption,
                            unsigned flags) = 0;

    /// Opens `filePath` with the desktop's viewer for its type; false when the
    /// file does not exist or no viewer can take it.
    virtual bool openWithViewer(QWidget* owner, const QString& filePath) = 0;
};

/// The real desktop: QMessageBox and the desktop's default viewer.
class SystemDesktop final : public Desktop {
public:
    void messageBox(QWidget* owner, const QString& text, const QString& caption,
                    unsigned flags) override;
    bool openWithViewer(QWidget* owner, const QString& filePath) override;
};

/// The program's desktop. Stateless, so one instance serves every window.
Desktop& systemDesktop();

}  // namespace trivane::platform
