// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/frame_placement.h"

#include <QEvent>
#include <QObject>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>

namespace trivane::platform {
namespace {

constexpr std::chrono::milliseconds kLookInterval{50};

/// Runs a fresh rule from each show of its window, as the window's child.
class TopLeftFramePlacement final : public QObject {
public:
    explicit TopLeftFramePlacement(QWidget& window) : QObject(&window), window_(window) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::Show && !event->spontaneous()) {
            rule_ = TopLeftFrameRule();
            QTimer::singleShot(0, this, &TopLeftFramePlacement::look);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void look() {
        QWindow* const handle = window_.windowHandle();
        if (handle == nullptr || !window_.isVisible()) {
            return;
        }
        const TopLeftFrameRule::Decision decision =
            rule_.look(handle->frameMargins(), handle->framePosition());
        switch (decision.step) {
            case TopLeftFrameRule::Step::Done:
                return;
            case TopLeftFrameRule::Step::Move:
                // Not setFramePosition(): that only turns the gravity to
                // north-west for a window the window manager has already
                // placed by static gravity, and some window managers then
                // take the request for (0, 0) as the position the window
                // already has and leave the frame where it is. The client
                // area one frame width in, by static gravity, is the same
                // spot to every window manager.
                handle->setPosition(decision.clientPosition);
                break;
            case TopLeftFrameRule::Step::LookAgain:
                break;
        }
        QTimer::singleShot(kLookInterval, this, &TopLeftFramePlacement::look);
    }

    QWidget& window_;
    TopLeftFrameRule rule_;
};

}  // namespace

TopLeftFrameRule::Decision TopLeftFrameRule::look(const QMargins& frame,
                                                  const QPoint& framePosition) {
    if (looksLeft_ <= 0) {
        return {Step::Done, {}};
    }
    --looksLeft_;
    // Null margins: not framed yet, or no window manager, where the client
    // area at (0, 0) is the whole window. Negative ones: Qt measured a frame
    // the window manager has not finished sizing.
    const bool framed = !frame.isNull() && frame.left() >= 0 && frame.top() >= 0 &&
                        frame.right() >= 0 && frame.bottom() >= 0;
    if (!framed) {
        return {Step::LookAgain, {}};
    }
    if (framePosition == QPoint(0, 0)) {
        looksLeft_ = 0;
        return {Step::Done, {}};
    }
    // A frame that has moved since the request, but not to (0, 0), was moved
    // by the user, and it stays where the user put it.
    if (moveRequests_ > 0 && framePosition != frameBeforeRequest_) {
        looksLeft_ = 0;
        return {Step::Done, {}};
    }
    if (moveRequests_ < kMoveRequests) {
        frameBeforeRequest_ = framePosition;
        ++moveRequests_;
        return {Step::Move, QPoint(frame.left(), frame.top())};
    }
    return {Step::LookAgain, {}};
}

QSize sizeWithinScreen(const QSize& wanted, const QSize& minimum, const QRect& available,
                       const QMargins& frame) {
    const QSize room(available.width() - frame.left() - frame.right(),
                     available.height() - frame.top() - frame.bottom());
    return wanted.boundedTo(room).expandedTo(minimum);
}

void fitCentredOnScreen(QWidget& window, const QSize& wanted) {
    const QScreen* const screen = window.screen();
    if (screen == nullptr) {
        window.resize(wanted);
        return;
    }
    const QRect available = screen->availableGeometry();
    window.resize(sizeWithinScreen(wanted, window.minimumSizeHint(), available, kTypicalFrame));
    const QSize framed = window.size().grownBy(kTypicalFrame);
    window.move(available.left() + std::max(0, (available.width() - framed.width()) / 2),
                available.top() + std::max(0, (available.height() - framed.height()) / 2));
}

void placeFrameAtTopLeftWhenShown(QWidget& window) {
    new TopLeftFramePlacement(window);
}

}  // namespace trivane::platform
