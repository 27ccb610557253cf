// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "comtrade/config.h"

// A record's dates and times as instants: what two records' clocks can be
// compared by, and what a start time moves by when a record is cut.

namespace trivane::comtrade {

/// Nanoseconds from 1970-01-01T00:00:00 on the record's own clock; empty
/// where the time is not given or is not a day on the calendar.
std::optional<std::int64_t> nanosecondsOf(const DateTime& time);

/// The date and time `nanoseconds` from 1970, its fraction rounded to
/// `fractionDigits` digits (0 to 9).
DateTime dateTimeAt(std::int64_t nanoseconds, int fractionDigits);

/// What a time code ("+1h", "-5h30", "+10", "0", "Z") says the clock runs
/// ahead of UTC, in seconds; empty where it is blank or not such a code.
std::optional<int> timeCodeSeconds(std::string_view code);

}  // namespace trivane::comtrade
