// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include "analysis/voltage_sags.h"

// A sag's or swell's places on the ride-through curves (analysis/sag_curves)
// as the summary writes them, beside the event's other figures.

namespace trivane::recording {

/// A JSON array, one object per curve: curve, limit_percent (the curve's
/// voltage at the event's duration), severity, rides_through, and
/// severity_at_least (the event had not ended within the record: a longer
/// one sits no better); null where the curve does not cover the event.
void appendJsonCurves(std::string& out, const analysis::VoltageEvent& event, int decimals);

/// One line per curve, each starting with `indent`, in the summary's
/// label-and-value layout.
void appendTextCurves(std::string& out, const analysis::VoltageEvent& event, int decimals,
                      std::string_view indent);

}  // namespace trivane::recording
