// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/recording/window_copy.h"

namespace trivane::app {

class RecordView;

/// Which file, time, filter and values the figures of `record` are of, as
/// its window shows them.
WindowContext windowContext(const RecordView& record);

/// What Copy puts on the clipboard: the context, every group's figures at
/// the cursor, the measures between the cursors where there is a reference
/// cursor, the status changes listed, and what happened.
WindowCopy windowCopyOf(const RecordView& record);

}  // namespace trivane::app
