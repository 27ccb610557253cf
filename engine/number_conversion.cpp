// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/number_conversion.h"

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

namespace trivane {

namespace fallback {
namespace {

// printf and strtod write and read the point of the C library's locale; the
// program's numbers always have ".".
std::string_view localePoint() {
    const char* point = std::localeconv()->decimal_point;
    return point != nullptr && *point != '\0' ? std::string_view(point) : std::string_view(".");
}

void replaceFirst(std::string& text, std::string_view from, std::string_view to) {
    if (from == to) {
        return;
    }
    const auto at = text.find(from);
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
}

std::to_chars_result copyOut(char* first, char* last, std::string_view text) {
    if (text.size() > static_cast<std::size_t>(last - first)) {
        return {last, std::errc::value_too_large};
    }
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc{}};
}

template <typename Value>
std::to_chars_result printed(char* first, char* last, const char* pattern, int precision,
                             Value value) {
    const int size = std::snprintf(nullptr, 0, pattern, precision, value);
    if (size < 0) {
        return {last, std::errc::value_too_large};
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    std::snprintf(text.data(), text.size() + 1, pattern, precision, value);
    replaceFirst(text, localePoint(), ".");
    return copyOut(first, last, text);
}

const char* patternOf(std::chars_format format, bool longDouble) {
    switch (format) {
        case std::chars_format::scientific:
            return longDouble ? "%.*Le" : "%.*e";
        case std::chars_format::general:
            return longDouble ? "%.*Lg" : "%.*g";
        default:
            return longDouble ? "%.*Lf" : "%.*f";
    }
}

double readBack(std::string text) {
    replaceFirst(text, ".", localePoint());
    return std::strtod(text.c_str(), nullptr);
}

// The significant digits of the shortest scientific text that reads back as
// `value` (finite, not zero), without trailing zeros, and its exponent.
struct ShortestDigits {
    std::string digits;
    int exponent = 0;
};

ShortestDigits shortestDigits(double value) {
    const double magnitude = std::fabs(value);
    char text[40];
    for (int precision = 0;; ++precision) {
        std::snprintf(text, sizeof text, "%.*e", precision, magnitude);
        std::string candidate(text);
        // 17 significant digits always read back.
        if (precision == 16 || readBack(candidate) == magnitude) {
            replaceFirst(candidate, localePoint(), ".");
            ShortestDigits result;
            const auto e = candidate.find('e');
            for (std::size_t i = 0; i < e; ++i) {
                if (candidate[i] != '.') {
                    result.digits.push_back(candidate[i]);
                }
            }
            while (result.digits.size() > 1 && result.digits.back() == '0') {
                result.digits.pop_back();
            }
            result.exponent = std::atoi(candidate.c_str() + e + 1);
            return result;
        }
    }
}

bool matchesWord(const char* p, const char* last, std::string_view word) {
    if (static_cast<std::size_t>(last - p) < word.size()) {
        return false;
    }
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = p[i] >= 'A' && p[i] <= 'Z' ? static_cast<char>(p[i] - 'A' + 'a') : p[i];
        if (c != word[i]) {
            return false;
        }
    }
    return true;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::to_chars_result numberToChars(char* first, char* last, double value) {
    if (!std::isfinite(value) || value == 0.0) {
        // As printf spells them: "inf", "-nan", "-0".
        return printed(first, last, "%.*g", 0, value);
    }
    const ShortestDigits shortest = shortestDigits(value);
    const int count = static_cast<int>(shortest.digits.size());
    const int exponent = shortest.exponent;
    const bool negative = value < 0;

    // Of the fixed and the scientific text, the shorter; fixed on a tie.
    const int exponentDigits = std::abs(exponent) >= 100 ? 3 : 2;
    const int scientificLength = count + (count > 1 ? 1 : 0) + 2 + exponentDigits;
    int fixedLength = 0;
    if (exponent >= count - 1) {
        fixedLength = exponent + 1;
    } else if (exponent >= 0) {
        fixedLength = count + 1;
    } else {
        fixedLength = count + 1 - exponent;
    }

    std::string text(negative ? "-" : "");
    if (scientificLength < fixedLength) {
        text += shortest.digits.front();
        if (count > 1) {
            text += '.';
            text.append(shortest.digits, 1);
        }
        text += exponent < 0 ? "e-" : "e+";
        const std::string power = std::to_string(std::abs(exponent));
        text.append(exponentDigits - static_cast<int>(power.size()), '0');
        text += power;
        return copyOut(first, last, text);
    }
    if (exponent >= count - 1) {
        // A whole number: of the texts as short, the one nearest the value,
        // which is its every digit.
        return printed(first, last, "%.*f", 0, value);
    }
    if (exponent >= 0) {
        text.append(shortest.digits, 0, static_cast<std::size_t>(exponent) + 1);
        text += '.';
        text.append(shortest.digits, static_cast<std::size_t>(exponent) + 1);
    } else {
        text += "0.";
        text.append(static_cast<std::size_t>(-exponent - 1), '0');
        text += shortest.digits;
    }
    return copyOut(first, last, text);
}

std::to_chars_result numberToChars(char* first, char* last, double value, std::chars_format format,
                                   int precision) {
    return printed(first, last, patternOf(format, false), precision, value);
}

std::to_chars_result numberToChars(char* first, char* last, long double value,
                                   std::chars_format format, int precision) {
    return printed(first, last, patternOf(format, true), precision, value);
}

std::from_chars_result numberFromChars(const char* first, const char* last, double& value) {
    const char* p = first;
    const bool negative = p != last && *p == '-';
    if (negative) {
        ++p;
    }
    if (matchesWord(p, last, "inf")) {
        p += matchesWord(p, last, "infinity") ? 8 : 3;
        value = negative ? -HUGE_VAL : HUGE_VAL;
        return {p, std::errc{}};
    }
    if (matchesWord(p, last, "nan")) {
        p += 3;
        // "nan(chars)" where the parentheses close over letters, digits and _.
        if (p != last && *p == '(') {
            const char* q = p + 1;
            while (q != last && (isDigit(*q) || *q == '_' || (*q >= 'a' && *q <= 'z') ||
                                 (*q >= 'A' && *q <= 'Z'))) {
                ++q;
            }
            if (q != last && *q == ')') {
                p = q + 1;
            }
        }
        value = std::copysign(std::nan(""), negative ? -1.0 : 1.0);
        return {p, std::errc{}};
    }

    bool anyDigit = false;
    bool nonZeroDigit = false;
    const auto digits = [&] {
        for (; p != last && isDigit(*p); ++p) {
            anyDigit = true;
            nonZeroDigit = nonZeroDigit || *p != '0';
        }
    };
    digits();
    if (p != last && *p == '.') {
        ++p;
        digits();
    }
    if (!anyDigit) {
        return {first, std::errc::invalid_argument};
    }
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) {
            ++q;
        }
        if (q != last && isDigit(*q)) {
            while (q != last && isDigit(*q)) {
                ++q;
            }
            p = q;
        }
    }

    std::string text(first, p);
    replaceFirst(text, ".", localePoint());
    const double read = std::strtod(text.c_str(), nullptr);
    if (std::isinf(read) || (read == 0.0 && nonZeroDigit)) {
        return {p, std::errc::result_out_of_range};
    }
    value = read;
    return {p, std::errc{}};
}

}  // namespace fallback

namespace {

// The most digits the short form below reads: their integer stays below 2^53.
constexpr int kShortDigits = 15;
constexpr double kShortPowersOfTen[kShortDigits + 1] = {
    1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Reads the short decimals that exports are made of, such as "-4.125": an
// optional "-", at most kShortDigits digits with an optional point, no
// exponent. Their digits as an integer and the power of ten of their places
// are both exact doubles, and one IEEE division rounds the exact quotient to
// nearest, ties to even: the value that a correctly rounded reader gives,
// std::from_chars included. Returns false, having set nothing, for any other
// text, which the full reader takes.
bool readShortDecimal(const char* first, const char* last, double& value, const char*& stop) {
    const char* p = first;
    const bool negative = p != last && *p == '-';
    p += negative ? 1 : 0;
    std::uint64_t digits = 0;
    int count = 0;
    int places = 0;
    bool point = false;
    for (; p != last; ++p) {
        if (*p >= '0' && *p <= '9') {
            digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
            ++count;
            places += point ? 1 : 0;
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (count == 0 || count > kShortDigits || (p != last && (*p == 'e' || *p == 'E'))) {
        return false;
    }
    const double magnitude = static_cast<double>(digits) / kShortPowersOfTen[places];
    value = negative ? -magnitude : magnitude;
    stop = p;
    return true;
}

std::from_chars_result readFully(const char* first, const char* last, double& value);

}  // namespace

std::from_chars_result numberFromChars(const char* first, const char* last, double& value) {
    const char* stop = nullptr;
    if (readShortDecimal(first, last, value, stop)) {
        return {stop, std::errc{}};
    }
    return readFully(first, last, value);
}

#if defined(__cpp_lib_to_chars)

std::to_chars_result numberToChars(char* first, char* last, double value) {
    return std::to_chars(first, last, value);
}

std::to_chars_result numberToChars(char* first, char* last, double value, std::chars_format format,
                                   int precision) {
    return std::to_chars(first, last, value, format, precision);
}

std::to_chars_result numberToChars(char* first, char* last, long double value,
                                   std::chars_format format, int precision) {
    return std::to_chars(first, last, value, format, precision);
}

namespace {
std::from_chars_result readFully(const char* first, const char* last, double& value) {
    return std::from_chars(first, last, value);
}
}  // namespace

#else

std::to_chars_result numberToChars(char* first, char* last, double value) {
    return fallback::numberToChars(first, last, value);
}

std::to_chars_result numberToChars(char* first, char* last, double value, std::chars_format format,
                                   int precision) {
    return fallback::numberToChars(first, last, value, format, precision);
}

std::to_chars_result numberToChars(char* first, char* last, long double value,
                                   std::chars_format format, int precision) {
    return fallback::numberToChars(first, last, value, format, precision);
}

namespace {
std::from_chars_result readFully(const char* first, const char* last, double& value) {
    return fallback::numberFromChars(first, last, value);
}
}  // namespace

#endif

}  // namespace trivane
