// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/calculator/program_icon.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace trivane::app {

// Builds a multi-size icon from the program's resources and hands it to a window only after its
// first paint. A small event filter, owned by the window, spots that paint, queues the work on the
// event loop and then deletes itself.
QIcon programIcon() {
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/trivane/icons/trivane-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

namespace {

// Waits for the window's first paint, then gives the icon from the event
// loop, after that frame has gone to the screen.
class IconAfterFirstFrame final : public QObject {
public:
    explicit IconAfterFirstFrame(QWidget& window) : QObject(&window), window_(window) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::Paint) {
            // Removed at once, so later paints cannot queue the work again.
            window_.removeEventFilter(this);
            // With `this` as context, the call is dropped if the window, and this child with it,
            // is destroyed first.
            QTimer::singleShot(0, this, [this] {
                const QIcon icon = programIcon();
                window_.setWindowIcon(icon);
                // An application icon that is already set is kept.
                if (QApplication::windowIcon().isNull()) {
                    QApplication::setWindowIcon(icon);
                }
                deleteLater();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& window_;
};

}  // namespace

void giveProgramIconAfterFirstFrame(QWidget& window) {
    new IconAfterFirstFrame(window);
}

}  // namespace trivane::app
