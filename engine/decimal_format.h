#pragma once

#include <string>

namespace trivane {

/// Fixed-point text of `value` as a result display shows it: rounded first to
/// 18 significant digits, then to `decimals` places with halves away from
/// zero; every integer digit, no grouping, no exponent, and no minus sign on a
/// value that rounds to zero. Non-finite values give "NaN", "INF" or "-INF".
std::string formatDecimal(long double value, int decimals, char decimalPoint = '.');

}  // namespace trivane
