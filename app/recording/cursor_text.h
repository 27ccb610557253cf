// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace trivane::app {

class RecordView;

/// Where the cursor's window ends, in milliseconds from the first sample or
/// the trigger, and its sample; on a second line the time from the
/// reference cursor, where there is one, in milliseconds and in cycles at
/// the frequency in use.
QString cursorText(const RecordView& record);

}  // namespace trivane::app
