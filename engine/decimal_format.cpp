#include "engine/decimal_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace trivane {
namespace {

constexpr int kSignificantDigits = 18;

// The value as 18 significant decimal digits d1…d18 and the position of the
// decimal point relative to d1: value = 0.d1d2…d18 × 10^pointPosition.
struct DecimalDigits {
    bool negative = false;
    std::string digits;
    int pointPosition = 0;
};

DecimalDigits toDecimalDigits(long double value) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                         std::chars_format::scientific, kSignificantDigits - 1);
    DecimalDigits result;
    if (ec != std::errc{}) {
        return result;  // cannot happen: the buffer holds any long double
    }
    const char* p = buffer;
    if (*p == '-') {
        result.negative = true;
        ++p;
    }
    for (; p != end && *p != 'e'; ++p) {
        if (*p != '.') {
            result.digits.push_back(*p);
        }
    }
    int exponent = 0;
    if (p != end) {
        ++p;  // 'e'
        if (*p == '+') {
            ++p;
        }
        std::from_chars(p, end, exponent);
    }
    result.pointPosition = exponent + 1;
    return result;
}

// Rounds the digit string so that `decimals` places remain, halves away from
// zero (the sign is handled separately, so rounding the magnitude up is it).
void roundToDecimals(DecimalDigits& d, int decimals) {
    const long keep = static_cast<long>(d.pointPosition) + decimals;
    if (keep >= static_cast<long>(d.digits.size())) {
        return;
    }
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    const bool roundUp = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    if (!roundUp) {
        return;
    }
    for (auto it = d.digits.rbegin(); it != d.digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    d.digits.insert(d.digits.begin(), '1');
    ++d.pointPosition;
}

char digitAt(const DecimalDigits& d, long index) {
    if (index < 0 || index >= static_cast<long>(d.digits.size())) {
        return '0';
    }
    return d.digits[static_cast<std::size_t>(index)];
}

}  // namespace

std::string formatDecimal(long double value, int decimals, char decimalPoint) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-INF" : "INF";
    }
    decimals = decimals < 0 ? 0 : decimals;

    DecimalDigits d = toDecimalDigits(value);
    if (value == 0) {
        d.digits.clear();
    }
    roundToDecimals(d, decimals);

    std::string text;
    for (long i = 0; i < d.pointPosition; ++i) {
        text.push_back(digitAt(d, i));
    }
    if (text.empty()) {
        text.push_back('0');
    }
    if (decimals > 0) {
        text.push_back(decimalPoint);
        for (long i = 0; i < decimals; ++i) {
            text.push_back(digitAt(d, d.pointPosition + i));
        }
    }
    const bool roundsToZero = d.digits.find_first_not_of('0') == std::string::npos;
    if (d.negative && !roundsToZero) {
        text.insert(text.begin(), '-');
    }
    return text;
}

}  // namespace trivane
