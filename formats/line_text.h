// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

#include "analysis/fault_location.h"

// The line a fault is located on, as a person writes it, on the command line
// or in the window alike: Z1 and Z0 as phasors (4.1@84.3 or 0.4+j4.08, ohms
// over the whole line), the length as a number with an optional unit word
// (42.5km, "26.4 mi", 100).

namespace trivane {

/// One field of the line: what it is called where it was written (an option,
/// a label) and its text.
struct LineField {
    std::string name;
    std::string text;
};

struct LineReading {
    std::optional<analysis::LineModel> model;
    /// What is wrong, naming the field, where there is no model.
    std::string problem;
};

LineReading readLine(const LineField& z1, const LineField& z0, const LineField& length);

}  // namespace trivane
