// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "recording/recording_session.h"

namespace trivane::app {

/// The whole table of `session`'s windows, `step` apart (a cycle, half a
/// cycle, or a number of samples), in its filter and values, as the command
/// line writes it in CSV, with `decimals` places: the streaming pass over the
/// file, not the held samples. Where the data breaks off, the windows before
/// the break, and `breaksOff` says where and why. Throws RecordError.
std::string recordTableCsv(const recording::RecordingSession& session, int decimals,
                           std::string* breaksOff = nullptr,
                           const recording::WindowStep& step = {});

}  // namespace trivane::app
