// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include "comtrade/samples.h"

class QWidget;

namespace trivane::app {

class GroupDialog;
class LineDataDialog;
class RatioDialog;
class RecordView;

// The questions the Record menu asks about a record, each in a dialog that
// does not block, opened over `owner`; what the user accepts goes to the
// record's view.

/// Which channels form a group.
GroupDialog* askForGroup(RecordView& record, QWidget& owner);
/// The transformer ratios the record does not give, of the channels that
/// form groups or are shown and that a ratio applies to; null where every
/// such channel has its own. With `then`, the values that asked for them,
/// chosen once they are given.
RatioDialog* askForRatios(RecordView& record, QWidget& owner,
                          std::optional<comtrade::ValueBasis> then = std::nullopt);
/// The line faults are located on, in the ohms of the values the user
/// chooses.
LineDataDialog* askForLine(RecordView& record, QWidget& owner);

}  // namespace trivane::app
