#pragma once

#include <QString>
#include <QWidget>
#include <vector>

#include "platform/desktop.h"

namespace trivane::test {

/// A Desktop that records every request instead of showing or opening
/// anything; openWithViewer answers `openSucceeds`.
class RecordingDesktop final : public platform::Desktop {
public:
    struct MessageBoxRequest {
        QWidget* owner;
        QString text;
        QString caption;
        unsigned flags;
    };
    struct OpenRequest {
        QWidget* owner;
        QString filePath;
    };

    void messageBox(QWidget* owner, const QString& text, const QString& caption,
                    unsigned flags) override {
        messageBoxes.push_back({owner, text, caption, flags});
    }
    bool openWithViewer(QWidget* owner, const QString& filePath) override {
        opened.push_back({owner, filePath});
        return openSucceeds;
    }

    bool openSucceeds = true;
    std::vector<MessageBoxRequest> messageBoxes;
    std::vector<OpenRequest> opened;
};

}  // namespace trivane::test
