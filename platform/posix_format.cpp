// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/posix_format.h"

#include <locale.h>
#include <algorithm>
#include <array>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <stdexcept>
#include <system_error>

#include "engine/number_conversion.h"

namespace trivane::platform {
namespace {

// The C library's scanf follows the thread's locale, which QApplication sets
// to the user's. A "C" locale_t installed for the duration of one call gives
// the POSIX conversion without touching other threads or the process-wide
// setting.
locale_t posixLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) {
        throw std::runtime_error("the POSIX locale is not available");
    }
    return locale;
}

class ScopedPosixLocale {
public:
    ScopedPosixLocale() : previous_(uselocale(posixLocale())) {}
    ~ScopedPosixLocale() { uselocale(previous_); }
    ScopedPosixLocale(const ScopedPosixLocale&) = delete;
    ScopedPosixLocale& operator=(const ScopedPosixLocale&) = delete;

private:
    locale_t previous_;
};

std::chars_format formatOf(PrintfConversion conversion) {
    switch (conversion) {
        case PrintfConversion::Fixed:
            return std::chars_format::fixed;
        case PrintfConversion::Exponent:
            return std::chars_format::scientific;
        case PrintfConversion::General:
            break;
    }
    return std::chars_format::general;
}

// Every decimal digit of a double beyond this many places (or significant
// digits) is a zero, and printf's text only grows by such zeros, which the
// cut to kMaxFormattedLength drops anyway; %g drops trailing zeros itself.
constexpr int kExactPrecision = 1100;
// The longest digits text for kExactPrecision: sign, 309 integer digits,
// point, the places, and an exponent.
constexpr std::size_t kDigitsCapacity = 1 + 309 + 1 + kExactPrecision + 8;

}  // namespace

std::string formatPosix(PrintfConversion conversion, int precision, double value,
                        std::string_view units) {
    // printf takes a negative precision as if none were given.
    const int places = precision < 0 ? 6 : std::min(precision, kExactPrecision);
    // numberToChars writes what printf writes in the C locale, whatever the
    // thread's locale.
    std::array<char, kDigitsCapacity> digits;
    const auto [end, error] = numberToChars(digits.data(), digits.data() + digits.size(), value,
                                            formatOf(conversion), places);
    if (error != std::errc{}) {
        return {};
    }
    std::string text(digits.data(), end);
    text += units;
    if (text.size() > kMaxFormattedLength) {
        text.resize(kMaxFormattedLength);
    }
    return text;
}

int scanPosixFloat(const std::string& text, float& out) {
    const ScopedPosixLocale posix;
    float value = 0.0F;
    const int converted = std::sscanf(text.c_str(), "%f", &value);
    if (converted == 1) {
        out = value;
    }
    return converted;
}

}  // namespace trivane::platform
