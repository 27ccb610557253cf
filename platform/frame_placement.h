// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Putting a window's frame, not only its client area, at the screen's
// top-left corner. Qt asks for the client area at a position, with static
// gravity, and a window manager that honours that puts the title bar above
// the screen. The frame's size is known only once the window manager has
// framed the window, so the frame is placed from the event loop, looking
// again until it stands there.

namespace trivane::platform {

/// The decisions of the placement, one look at the frame at a time; apart
/// from any window, so that every window manager's answer can be tried.
class TopLeftFrameRule {
public:
    /// Up to twenty seconds of looks 50 ms apart: a loaded machine can take
    /// that long to frame a window.
    static constexpr int kLooks = 400;
    /// The same request again only while an earlier one may still be on its way.
    static constexpr int kMoveRequests = 5;

    enum class Step {
        Done,       ///< the frame stands at (0, 0), the user moved it, or time is up
        LookAgain,  ///< not framed yet, or a request is on its way
        Move,       ///< ask for the client area at `clientPosition`, then look again
    };
    struct Decision {
        Step step;
        QPoint clientPosition;  ///< for Move only
    };

    /// What to do after seeing the window framed by `frame` with its frame
    /// at `framePosition`.
    Decision look(const QMargins& frame, const QPoint& framePosition);

private:
    int looksLeft_ = kLooks;
    int moveRequests_ = 0;
    QPoint frameBeforeRequest_;
};

/// The client size a window asks for so that it and a frame of `frame`
/// fit `available`: `wanted` where it fits, else the room there is, but
/// never below `minimum` (the layout's own floor).
QSize sizeWithinScreen(const QSize& wanted, const QSize& minimum, const QRect& available,
                       const QMargins& frame);

/// The frame a window manager usually draws, for sizing a window before it
/// is framed: a title bar and thin borders.
inline const QMargins kTypicalFrame{4, 30, 4, 4};

/// Sizes `window` to `wanted`, or to what its screen's free area leaves for
/// it and a typical frame (never below its layout's minimum), and centres it
/// there, frame and all: a window sized to fit is then not pushed past the
/// edge by wherever the window manager would put it. Without a screen, only
/// resizes.
void fitCentredOnScreen(QWidget& window, const QSize& wanted);

/// Whenever the program shows `window` (not when the window system shows it
/// again), moves its frame to (0, 0) by TopLeftFrameRule; a frame the user
/// moves meanwhile stays where the user put it.
void placeFrameAtTopLeftWhenShown(QWidget& window);

}  // namespace trivane::platform
