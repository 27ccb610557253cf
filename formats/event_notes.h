// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "analysis/event_summary.h"
#include "recording/estimate_run.h"

// The sentences a summary says beside its figures: each fault's warnings,
// what a disturbance showed, why a voltage group's sags are measured as they
// are, and what the record's rotation was found to be. The JSON and the
// text report use the same sentences.

namespace trivane::recording {

/// One warning of a fault, as a sentence without a full stop.
std::string faultWarningText(const analysis::FaultWarning& warning, int decimals);

/// What a disturbance showed.
std::string disturbanceText(const analysis::DisturbanceFinding& disturbance, int decimals);

/// What a voltage group's sags and swells are measured against, or why none
/// are; `decimals` for the reference.
std::string referenceText(const analysis::VoltageReference& reference, int decimals);

/// "pre-event", "given", "nominal" or "none".
std::string_view referenceSourceName(analysis::ReferenceSource source);

/// Why a fault has no location.
std::string noLocationText(analysis::NoLocation reason);

/// What the summary says of the rotation, where there is something to say:
/// the data before any event run in the other rotation than the one asked
/// for or assumed.
std::optional<std::string> rotationWarning(const analysis::RotationFinding& rotation);

}  // namespace trivane::recording
