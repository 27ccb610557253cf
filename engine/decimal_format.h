// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

// The "#0.00" rule of the result displays, in one routine: a fast path for the
// values results usually hold, and the exact routine behind it that decides
// every other case.

namespace trivane {

/// Appends the fixed-point text of `value` as a result display shows it:
/// rounded first to 18 significant digits, then to `decimals` places with
/// halves away from zero; every integer digit, no grouping, no exponent, and
/// no minus sign on a value that rounds to zero. Non-finite values give "NaN",
/// "INF" or "-INF". Allocates nothing beyond the growth of `out` for the usual
/// values.
void appendDecimal(std::string& out, long double value, int decimals, char decimalPoint = '.');

/// appendDecimal into a new string.
std::string formatDecimal(long double value, int decimals, char decimalPoint = '.');

/// The exact routine alone: the same text as appendDecimal, digit by digit
/// through the 18-digit decimal expansion. What the fast path is held to.
void appendDecimalExactly(std::string& out, long double value, int decimals,
                          char decimalPoint = '.');

}  // namespace trivane
