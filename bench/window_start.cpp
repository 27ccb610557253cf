// SPDX-License-Identifier: GPL-3.0-or-later
// Starts a window as the program does and ends as soon as the window is on
// screen, so that a process timer measures the start-up alone. Built twice:
// with the calculator window, and with a bare main window of the same client
// size as the yardstick.

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdlib>

#ifdef TRIVANE_START_CALCULATOR
#include "app/calculator/GUI.h"
#include "app/calculator_commands.h"
#endif

namespace {

// Ends the process once the window's first frame has been drawn: from the
// event loop's next turn, after the exposure has been painted and flushed,
// and at once, without quitting: what the program does after that frame (the
// calculator gives its icon then) and the teardown are no part of reaching
// the screen, and would count for one window and not the other.
class QuitWhenExposed : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose) {
            auto* window = qobject_cast<QWindow*>(watched);
            if (window != nullptr && window->isExposed()) {
                QTimer::singleShot(0, qApp, [] { std::_Exit(0); });
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
#ifdef TRIVANE_START_CALCULATOR
    TGUI_F window;
    trivane::app::installCalculatorCommands(window);
#else
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("Help"));
    auto* client = new QWidget(&window);
    client->setFixedSize(575, 228);
    window.setCentralWidget(client);
#endif
    window.show();
    QuitWhenExposed quitter;
    window.windowHandle()->installEventFilter(&quitter);
    return app.exec();
}
