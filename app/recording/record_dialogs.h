// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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
/// The transformer ratios the record does not give; null where every
/// channel has its own.
RatioDialog* askForRatios(RecordView& record, QWidget& owner);
/// The line faults are located on, in the ohms of the values shown.
LineDataDialog* askForLine(RecordView& record, QWidget& owner);

}  // namespace trivane::app
