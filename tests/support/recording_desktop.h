// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QWidget>
#include <vector>

#include "platform/desktop.h"

namespace trivane::test {

/// A Desktop that records every request instead of showing or opening
/// anything; a message box answers `messageBoxAnswer`, openWithViewer
/// answers `openSucceeds`, saveFileName answers `savePath` with `saveFilter`.
class RecordingDesktop final : public platform::Desktop {
public:
    struct MessageBoxRequest {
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
    struct SaveRequest {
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
    QString saveFileName(QWidget* owner, const QString& caption, const QString& suggestedPath,
                         const QString& filters, QString& selectedFilter) override {
        saves.push_back({owner, caption, suggestedPath, filters});
        selectedFilter = saveFilter;
        return savePath;
    }

    bool openSucceeds = true;
    QMessageBox::StandardButton messageBoxAnswer = QMessageBox::Ok;
    std::vector<MessageBoxRequest> messageBoxes;
    std::vector<OpenRequest> opened;
    QString savePath;
    QString saveFilter;
    std::vector<SaveRequest> saves;
};

}  // namespace trivane::test
