// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class TGUI_F;

// The calculator window knows nothing of the commands around it: they take
// the window, add their menus and follow its signals. The program puts them
// there once, at start, here; the tests put the same ones there.

namespace trivane::app {

class RecordingCommands;
class ResultCommands;

/// The commands around one calculator window, owned by it.
struct CalculatorCommands {
    ResultCommands& results;
    RecordingCommands& recordings;
};

/// Adds File, Edit and View to `calculator` and accepts records dropped on it.
CalculatorCommands installCalculatorCommands(TGUI_F& calculator);

}  // namespace trivane::app
