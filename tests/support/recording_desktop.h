// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QMap>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <vector>

#include "platform/desktop.h"

namespace trivane::test {

/// A Desktop that records every request instead of showing or opening
/// anything; a message box answers `messageBoxAnswer`, openWithViewer
/// answers `openSucceeds`, openFileName `openPath`, saveFileName `savePath`
/// with `saveFilter`.
class RecordingDesktop final : public platform::Desktop {
public:
    // Appends each request for a message box, viewer or file dialog to a list and answers at once
    // from a public field. A test sets the answers, runs the code under test and then reads the
    // lists, each of which keeps call order. Remembered values live in a map in memory, which a
    // test can fill or inspect directly.
    struct MessageBoxRequest {
        // Not owned: the pointer may outlive its widget, so compare it rather than dereference it
        // once the widget could be gone.
        QWidget* owner;
        QString text;
        QString caption;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
    };
    struct OpenRequest {
        QWidget* owner;
        QString filePath;
    };
    struct FileRequest {
        QWidget* owner;
        QString caption;
        QString suggestedPath;
        QString filters;
    };

    QMessageBox::StandardButton messageBox(QWidget* owner, const QString& text,
                                           const QString& caption, QMessageBox::Icon icon,
                                           QMessageBox::StandardButtons buttons) override {
        messageBoxes.push_back({owner, text, caption, icon, buttons});
        return messageBoxAnswer;
    }
    bool openWithViewer(QWidget* owner, const QString& filePath) override {
        opened.push_back({owner, filePath});
        return openSucceeds;
    }
    QString openFileName(QWidget* owner, const QString& caption, const QString& filters) override {
        // An open request has no suggested path; the empty string fills that place so that both
        // dialogs can share FileRequest.
        openDialogs.push_back({owner, caption, QString(), filters});
        return openPath;
    }
    QString saveFileName(QWidget* owner, const QString& caption, const QString& suggestedPath,
                         const QString& filters, QString& selectedFilter) override {
        saves.push_back({owner, caption, suggestedPath, filters});
        // Overwritten on every call, whatever filter the caller passed in.
        selectedFilter = saveFilter;
        return savePath;
    }

    // A key that isn't in the map gives an invalid QVariant.
    QVariant remembered(const QString& key) const override { return memory.value(key); }
    void remember(const QString& key, const QVariant& value) override {
        if (value.isValid()) {
            memory.insert(key, value);
        } else {
            // Storing an invalid value forgets the key, so it then reads like one never stored.
            memory.remove(key);
        }
    }
    bool openSucceeds = true;
    QMap<QString, QVariant> memory;
    QMessageBox::StandardButton messageBoxAnswer = QMessageBox::Ok;
    std::vector<MessageBoxRequest> messageBoxes;
    std::vector<OpenRequest> opened;
    QString openPath;
    std::vector<FileRequest> openDialogs;
    QString savePath;
    QString saveFilter;
    std::vector<FileRequest> saves;
};

}  // namespace trivane::test
