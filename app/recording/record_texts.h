// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <string>

#include "comtrade/config.h"
#include "recording/estimate_run.h"
#include "recording/groups.h"

// How the recording window writes a record's names, times and settings, the
// same in every panel, in the copy and in the exported files.

namespace trivane::app {

/// A name or text of the record, which holds UTF-8.
QString recordText(const std::string& utf8);

/// Milliseconds to the microsecond, as the window's times are shown, with
/// the user's decimal separator.
QString milliseconds(double seconds);

/// A sample's value written to the step between the channel's values
/// (`resolution`; 0: floating-point data, to six significant digits), with
/// the user's decimal separator; "missing" where the record has none.
QString valueText(double value, double resolution);
/// The same with a point, for files read by programs.
QString plainValueText(double value, double resolution);

/// "50 Hz", with the user's decimal separator.
QString hertz(double value);

/// The unit of the group's channels.
QString unitOf(const recording::ChannelGroup& group, const comtrade::RecordConfig& config);

/// "I (IA, IB, IC)": the group and its channels.
QString groupLabel(const recording::ChannelGroup& group, const comtrade::RecordConfig& config);

/// "Full-cycle DFT", as the filter is offered and named in a copy.
QString filterName(recording::PhasorFilter filter);

/// "As recorded", "Primary" or "Secondary".
QString basisName(comtrade::ValueBasis basis);

}  // namespace trivane::app
