// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class TGUI_F;

namespace trivane::app {

class RecentRecords;
class RecordingWindow;

/// Brings records into the program: the File menu's Open Recording, a
/// .cfg or .cff dropped on the calculator, and files named at start. Each
/// record opens in a window of its own; one that cannot be read is reported
/// in a message box and the calculator stays as it was.
class RecordingCommands : public QObject {
    Q_OBJECT
public:
    /// Adds the File menu before every other menu and accepts drops on
    /// `calculator`; owned by it.
    explicit RecordingCommands(TGUI_F& calculator);

    /// Asks which record to open, then opens it.
    void openRecordingDialog();
    /// Opens the record at `path` in a new window, which it returns, or
    /// reports why it cannot and returns null.
    RecordingWindow* openRecording(const QString& path);

    /// The records opened last, as the File menu lists them.
    RecentRecords& recent() const { return *recent_; }

    /// Whether a name ends in .cfg or .cff, in any letter case.
    static bool isRecordName(const QString& path);
    /// The file dialog's filter for records.
    static QString recordFilter();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TGUI_F& calculator_;
    RecentRecords* recent_;
};

}  // namespace trivane::app
