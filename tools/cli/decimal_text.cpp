#include "tools/cli/decimal_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/decimal_format.h"

namespace trivane::cli {
namespace {

// The shortcut rounds |value| · 10^decimals to the nearest integer in double
// arithmetic. The general routine first rounds to 18 significant digits;
// below 10^9 that moves the scaled value by less than 1e-8, and the two
// roundings to double here add less than 1e-6, so whenever the scaled value
// lies further than kTieMargin from a half both routines round the same way.
// Near a half, or for large values, the general routine decides.
constexpr int kMaxShortcutDecimals = 8;
constexpr double kShortcutLimit = 1e9;
constexpr double kTieMargin = 1e-3;

constexpr double kScale[kMaxShortcutDecimals + 1] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};

// "00" to "99", so that the digits come out two at a time.
constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// Writes `units` with the point `decimals` places from the right and at least
// one integer digit; units stay below 10^9, so 32-bit division suffices.
void appendScaled(std::string& out, bool negative, std::uint32_t units, int decimals) {
    char digits[16];
    char* const end = digits + sizeof digits;
    char* first = end;
    const bool zero = units == 0;
    while (units >= 100) {
        first -= 2;
        std::memcpy(first, &kDigitPairs[2 * (units % 100)], 2);
        units /= 100;
    }
    if (units >= 10) {
        first -= 2;
        std::memcpy(first, &kDigitPairs[2 * units], 2);
    } else {
        *--first = static_cast<char>('0' + units);
    }
    while (end - first < decimals + 1) {
        *--first = '0';
    }
    const char* const point = end - decimals;

    char text[24];
    char* p = text;
    if (negative && !zero) {
        *p++ = '-';
    }
    p = std::copy(static_cast<const char*>(first), point, p);
    if (decimals > 0) {
        *p++ = '.';
        p = std::copy(point, static_cast<const char*>(end), p);
    }
    out.append(text, static_cast<std::size_t>(p - text));
}

}  // namespace

void appendDecimal(std::string& out, long double value, int decimals) {
    if (decimals >= 0 && decimals <= kMaxShortcutDecimals) {
        const double scaled = std::fabs(static_cast<double>(value)) * kScale[decimals];
        // Also false for NaN, which the general routine spells out.
        if (scaled < kShortcutLimit) {
            const auto whole = static_cast<std::uint32_t>(scaled);
            const double fraction = scaled - static_cast<double>(whole);
            if (std::fabs(fraction - 0.5) > kTieMargin) {
                appendScaled(out, std::signbit(value), whole + (fraction > 0.5 ? 1U : 0U),
                             decimals);
                return;
            }
        }
    }
    out += formatDecimal(value, decimals);
}

}  // namespace trivane::cli
