// SPDX-License-Identifier: GPL-3.0-or-later

#include "tools/cli/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/phasor_text.h"

namespace {

// The phasor forms and their errors are formats/phasor_text's, tested with
// it; here only what the command line adds.
using trivane::parsePhasor;

TEST(NegativePhasorShield, GivesOptionLookalikesALeadingDigitAndLeavesTheRest) {
    const std::vector<std::string> shielded = trivane::cli::shieldNegativePhasors(
        {"-j2", "-.5@30", "-.5-j1", "-4-j6", "--input", "-f", "-junk", "10@0"});
    EXPECT_EQ(shielded, (std::vector<std::string>{"0-j2", "-0.5@30", "-0.5-j1", "-4-j6", "--input",
                                                  "-f", "-junk", "10@0"}));
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string original = std::vector<std::string>{"-j2", "-.5@30", "-.5-j1"}[i];
        EXPECT_EQ(parsePhasor(shielded[i]), parsePhasor(original)) << original;
    }
}

}  // namespace
