// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <ostream>
#include <string>

// The window's promise about which phase leads, in one table that both front
// ends are held to: the window (its test build writes the ordered phasors
// back into the inputs) and trivane-cli --as-window.

namespace trivane::test {

struct LeadingPhaseCase {
    std::string name;
    /// Magnitude and angle of phases A, B and C as entered.
    std::array<double, 6> entered;
    /// The phases in the order they reach the engine, angles folded.
    std::array<double, 6> ordered;
    /// The letters of the phases in that order.
    std::string letters;
};

inline void PrintTo(const LeadingPhaseCase& c, std::ostream* out) {
    *out << c.name;
}

// Distinct magnitudes show where each phase went.
inline const std::array<LeadingPhaseCase, 6> kLeadingPhaseCases{{
    {.name = "fractions_ignored_A_leads",
     .entered = {10, 0.7, 20, -0.4, 30, 120},
     .ordered = {10, 0.7, 20, -0.4, 30, 120},
     .letters = "ABC"},
    {.name = "whole_degrees_let_B_lead",
     .entered = {10, 2, 20, 1.9, 30, -1.5},
     .ordered = {20, 1.9, 30, -1.5, 10, 2},
     .letters = "BCA"},
    {.name = "C_leads",
     .entered = {10, 90, 20, -45, 30, 5},
     .ordered = {30, 5, 10, 90, 20, -45},
     .letters = "CAB"},
    {.name = "tie_goes_to_the_earlier",
     .entered = {10, 50, 20, -7.2, 30, 7.9},
     .ordered = {20, -7.2, 30, 7.9, 10, 50},
     .letters = "BCA"},
    {.name = "350_competes_as_10",
     .entered = {10, 350, 20, 100, 30, -200},
     .ordered = {10, -10, 20, 100, 30, 160},
     .letters = "ABC"},
    {.name = "200_7_competes_as_159",
     .entered = {10, 200.7, 20, -160.2, 30, 170},
     .ordered = {10, 200.7 - 360, 20, -160.2, 30, 170},
     .letters = "ABC"},
}};

}  // namespace trivane::test
