// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPalette>

namespace trivane::app {

/// Every role of the calculator window, so that it reads the same under any
/// theme: silver window and buttons, black text, white text boxes, grey
/// disabled text.
QPalette silverWindowPalette();

/// A result text on the window: black on white.
QPalette resultTextPalette();

}  // namespace trivane::app
