// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "recording/estimate_run.h"

// How a report says what frequency a record was measured at and how its
// windows follow it, so that the record header and the summary say it alike.

namespace trivane::recording {

/// "a window more than 0.0993 Hz off 50 Hz is estimated at its own".
std::string followingText(const FrequencyChoice& frequency);

/// "50.080 Hz on group V; …" with followingText where the windows follow it,
/// or "not measured".
std::string measuredText(const FrequencyChoice& frequency);

}  // namespace trivane::recording
