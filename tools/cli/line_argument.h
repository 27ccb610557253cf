// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

#include "recording/fault_location.h"

// The line a fault is located on, as the command line gives it: --line-z1
// and --line-z0 as phasors (4.1@84.3 or 0.4+j4.08, ohms over the whole
// line), --line-length as a number with an optional unit word (42.5km,
// "26.4 mi", 100).

namespace trivane::cli {

struct LineArgument {
    std::optional<recording::LineModel> model;
    /// What is wrong, for the usage message, where there is no model.
    std::string problem;
};

LineArgument lineArgument(const std::string& z1, const std::string& z0, const std::string& length);

}  // namespace trivane::cli
