// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <string_view>

// printf and scanf conversions in the POSIX locale. QApplication switches the
// process to the user's locale on Unix, where the C library's own functions
// would then write and expect a decimal comma; these never do.

namespace trivane::platform {

/// The printf conversion of "%.*f%s", "%.*e%s" or "%.*g%s".
enum class PrintfConversion { Fixed, Exponent, General };

/// Longest text that formatPosix returns; longer results are cut to it.
inline constexpr std::size_t kMaxFormattedLength = 255;

/// printf("%.*<conversion>%s", precision, value, units) in the POSIX locale.
std::string formatPosix(PrintfConversion conversion, int precision, double value,
                        std::string_view units);

/// sscanf(text, "%f", &out) in the POSIX locale: the number of fields
/// converted, 1 on success, 0 or EOF (-1) when nothing was converted (then
/// `out` is untouched).
int scanPosixFloat(const std::string& text, float& out);

}  // namespace trivane::platform
