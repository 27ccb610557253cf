#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sequence_components.h"

namespace trivane::cli {

/// A phasor argument in none of the accepted forms; the message names the
/// argument and what is wrong with it.
class PhasorSyntaxError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

/// Reads one phasor: polar "10@-120" (magnitude@degrees) or rectangular
/// "12+j24", "-4-j6", "3", "j5", "-j2". Throws PhasorSyntaxError.
Phasor parsePhasor(std::string_view text);

/// Rewrites arguments such as "-j2" or "-.5@30", which an option parser takes
/// for short options, into the same phasor written with a leading digit
/// ("0-j2", "-0.5@30"). Every other argument is left as it is.
std::vector<std::string> shieldNegativePhasors(std::vector<std::string> arguments);

}  // namespace trivane::cli
