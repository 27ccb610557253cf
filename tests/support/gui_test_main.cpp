// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "tests/support/gui_test.h"

namespace trivane::test {
namespace {
// Runs the GUI tests under one QApplication while a timer looks for modal windows. Each
// AllowModalWindows object raises this counter for its lifetime, so scopes may nest; at zero, the
// timer records a failure and closes the window.
int allowedModalScopes = 0;
}

AllowModalWindows::AllowModalWindows() {
    ++allowedModalScopes;
}
AllowModalWindows::~AllowModalWindows() {
    --allowedModalScopes;
}

}  // namespace trivane::test

int main(int argc, char** argv) {
    // Headless unless the caller chose a platform (for example xcb under Xvfb).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // Has to precede the QApplication, which picks its platform plugin when constructed.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);

    QTimer modalWatchdog;
    QObject::connect(&modalWatchdog, &QTimer::timeout, &app, [] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && trivane::test::allowedModalScopes == 0) {
            ADD_FAILURE() << "an unexpected modal window opened: "
                          << modal->windowTitle().toStdString();
            modal->close();
        }
    });
    modalWatchdog.start(50);

    return RUN_ALL_TESTS();
}
