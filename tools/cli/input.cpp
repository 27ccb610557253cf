// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/input.h"

#include "formats/phasor_text.h"

namespace trivane::cli {

std::vector<std::string> shieldNegativePhasors(std::vector<std::string> arguments) {
    for (std::string& argument : arguments) {
        if (argument.size() < 2 || argument[0] != '-' ||
            (argument[1] != 'j' && argument[1] != '.')) {
            continue;
        }
        try {
            parsePhasor(argument);
        } catch (const PhasorSyntaxError&) {
            continue;  // an option, or a mistake the option parser will name
        }
        argument.insert(argument[1] == 'j' ? 0 : 1, 1, '0');
    }
    return arguments;
}

}  // namespace trivane::cli
