// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <string>

// The "#0.00" rule of the result displays, in one routine: a fast path for the
// values results usually hold, and the exact routine behind it that decides
// every other case.

namespace trivane {

/// How a value reaches its last decimal place.
enum class Rounding {
    /// First to 18 significant digits, then to the places: the window's
    /// display, whose two places the 18 digits never disturb in practice.
    LikeWindow,
    /// Once, from the exact binary value: what many places need, where the
    /// 18 digits would already have rounded the digits that decide.
    Once,
};

/// Appends the fixed-point text of `value` as a result display shows it:
/// rounded as `rounding` says to `decimals` places with halves away from
/// zero; every integer digit, no grouping, no exponent, and no minus sign on
/// a value that rounds to zero. Non-finite values give "NaN", "INF" or
/// "-INF". Allocates nothing beyond the growth of `out` for the usual values.
void appendDecimal(std::string& out, long double value, int decimals, char decimalPoint = '.',
                   Rounding rounding = Rounding::LikeWindow);

/// The most bytes writeShortDecimal and writeShortPercent write.
inline constexpr std::size_t kShortDecimalRoom = 16;

/// The fast path alone, into a caller's buffer, for a row of many numbers:
/// when it decides `value` at `decimals` places, writes at `first` the text
/// appendDecimal would append under either rounding and returns one past its
/// end; otherwise returns nullptr, and only appendDecimal can tell the text.
/// It may write up to kShortDecimalRoom bytes at `first`, of which those
/// past the text mean nothing. Takes a double, as it decides in double
/// arithmetic: a long double passed on is stored and read back in pieces,
/// which costs more than the rest.
char* writeShortDecimal(char* first, double value, int decimals, char decimalPoint = '.');

/// writeShortDecimal of the percentage of `ratio`, the text appendDecimal
/// gives toPercent(ratio), without forming that long double.
char* writeShortPercent(char* first, double ratio, int decimals, char decimalPoint = '.');

/// appendDecimal into a new string.
std::string formatDecimal(long double value, int decimals, char decimalPoint = '.',
                          Rounding rounding = Rounding::LikeWindow);

/// The exact routine alone: the same text as appendDecimal, digit by digit
/// through the decimal expansion that `rounding` names. What the fast path is
/// held to.
void appendDecimalExactly(std::string& out, long double value, int decimals,
                          char decimalPoint = '.', Rounding rounding = Rounding::LikeWindow);

}  // namespace trivane
