// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QMessageBox>
#include <QString>
#include <QVariant>

class QWidget;

// The desktop services the program asks for: modal message boxes, opening a
// file with its viewer, asking which file to open or where to save one, and
// remembering what the user told it from one run to the next.
// Windows take a Desktop so that tests can watch the requests instead of
// blocking on a real box.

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

    /// Asks, modal to `owner`, which existing file to open; `filters` is in
    /// Qt's "Name (*.ext);;Name (*.ext)" form. An empty path when the user
    /// cancels.
    virtual QString openFileName(QWidget* owner, const QString& caption,
                                 const QString& filters) = 0;

    /// Asks, modal to `owner`, where to save a file; `filters` is in Qt's
    /// "Name (*.ext);;Name (*.ext)" form. Returns the chosen path and puts the
    /// chosen filter into `selectedFilter`, or returns an empty path when the
    /// user cancels.
    virtual QString saveFileName(QWidget* owner, const QString& caption,
                                 const QString& suggestedPath, const QString& filters,
                                 QString& selectedFilter) = 0;

    /// What was remembered under `key`, in this run or an earlier one; an
    /// invalid QVariant where nothing was.
    virtual QVariant remembered(const QString& key) const = 0;
    /// Remembers `value` under `key`; an invalid `value` forgets the key.
    virtual void remember(const QString& key, const QVariant& value) = 0;
};

/// The real desktop: QMessageBox, the desktop's default viewer, QFileDialog
/// and QSettings under the application's name.
class SystemDesktop final : public Desktop {
public:
    QMessageBox::StandardButton messageBox(QWidget* owner, const QString& text,
                                           const QString& caption, QMessageBox::Icon icon,
                                           QMessageBox::StandardButtons buttons) override;
    bool openWithViewer(QWidget* owner, const QString& filePath) override;
    QString openFileName(QWidget* owner, const QString& caption, const QString& filters) override;
    QString saveFileName(QWidget* owner, const QString& caption, const QString& suggestedPath,
                         const QString& filters, QString& selectedFilter) override;
    QVariant remembered(const QString& key) const override;
    void remember(const QString& key, const QVariant& value) override;
};

/// The program's desktop. Stateless, so one instance serves every window.
Desktop& systemDesktop();

}  // namespace trivane::platform
