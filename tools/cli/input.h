// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Phasor arguments as the command line receives them. The arguments are
// read by formats/phasor_text, as every front end reads phasors.

#include <string>
#include <vector>

namespace trivane::cli {

/// Rewrites arguments such as "-j2" or "-.5@30", which an option parser takes
/// for short options, into the same phasor written with a leading digit
/// ("0-j2", "-0.5@30"). Every other argument is left as it is.
std::vector<std::string> shieldNegativePhasors(std::vector<std::string> arguments);

}  // namespace trivane::cli
