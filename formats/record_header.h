// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "recording/record_summary.h"

// What a text report says about a record before its rows, as the command
// line prints it and the page shows it.

namespace trivane::recording {

/// Station, device, revision, data format, frequency, rates, start,
/// duration, groups and the reference channel, one labelled line each.
/// Names from the file are shown as visibleText shows them.
std::string describeRecord(const RecordSummary& summary);

}  // namespace trivane::recording
