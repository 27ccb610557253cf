// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Shared by the GUI tests: the test main() fails a test, instead of hanging,
// when a modal window opens that the test did not ask for.

namespace trivane::test {

/// While one exists, modal windows are left to the test that opened them.
class AllowModalWindows {
public:
    AllowModalWindows();
    ~AllowModalWindows();
    AllowModalWindows(const AllowModalWindows&) = delete;
    AllowModalWindows& operator=(const AllowModalWindows&) = delete;
};

}  // namespace trivane::test
