// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/decimal_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/number_conversion.h"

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
    const auto [end, ec] = numberToChars(buffer, buffer + sizeof buffer, value,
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

// The whole decimal expansion of `value`, or as much of it as can matter at
// `decimals` places: a long double is an integer of 64 bits times a power of
// two, so it has at most 64 - exponent fractional digits, all of them exact.
DecimalDigits toExactDigits(long double value, int decimals) {
    DecimalDigits result;
    result.negative = std::signbit(value);
    // Below a tenth of the last place every shown digit is 0, and the
    // expansion of a tiny value would be thousands of digits long.
    if (std::fabs(value) < std::pow(10.0L, -(decimals + 1))) {
        return result;
    }
    int exponent = 0;
    std::frexp(value, &exponent);
    const int fractionDigits = std::max(0, std::numeric_limits<long double>::digits - exponent);
    std::string buffer(static_cast<std::size_t>(std::numeric_limits<long double>::max_exponent10 +
                                                fractionDigits + 8),
                       '\0');
    const auto [end, ec] = numberToChars(buffer.data(), buffer.data() + buffer.size(), value,
                                         std::chars_format::fixed, fractionDigits);
    if (ec != std::errc{}) {
        return result;  // cannot happen: the buffer holds the whole expansion
    }
    const char* p = buffer.data();
    if (*p == '-') {
        ++p;
    }
    if (*p == '0') {
        ++p;  // the integer part is 0: the digits begin after the point
    }
    for (; p != end; ++p) {
        if (*p == '.') {
            result.pointPosition = static_cast<int>(result.digits.size());
        } else {
            result.digits.push_back(*p);
        }
    }
    if (fractionDigits == 0) {
        result.pointPosition = static_cast<int>(result.digits.size());
    }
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

// The fast path rounds |value| · 10^decimals to the nearest integer in double
// arithmetic. The exact routine rounds the exact value, or first rounds to 18
// significant digits, which moves it by at most 5e-18 of itself; the
// conversion to double and the scaling by an exact power of ten each add at
// most 2^-53 of it. So the scaled value is off by less than 2.3e-16 of itself,
// and whenever it lies further than kRelativeTieMargin of itself from a half
// all of them round the same way. A percentage is scaled from its ratio in
// one multiplication by 10^(decimals + 2), off by at most 2^-53 of itself
// from the exact product, while the percentage the exact routine is given is
// off by at most 2^-64 of itself: well inside the same margin. The margin is
// relative because the error is: a fixed one would send every value that far
// from a half, however small the value, to the exact routine, which costs a
// hundred times as much. Near a half, or for large values, the exact routine
// decides.
constexpr int kMaxFastDecimals = 9;
constexpr int kPercentPower = 2;
constexpr double kFastLimit = 1e12;
constexpr double kRelativeTieMargin = 1e-15;

constexpr double kScale[kMaxFastDecimals + kPercentPower + 1] = {1e0, 1e1, 1e2, 1e3, 1e4,  1e5,
                                                                 1e6, 1e7, 1e8, 1e9, 1e10, 1e11};

// Sets `units` to |value| · 10^power rounded to the nearest integer where the
// fast path decides it: below kFastLimit and clear of a half. Not an
// optional: returning one goes through memory in pieces, which stalls.
bool fastUnits(double value, int power, std::uint64_t& units) {
    const double scaled = std::fabs(value) * kScale[power];
    // Also false for NaN, which the exact routine spells out.
    if (!(scaled < kFastLimit)) {
        return false;
    }
    // Signed, as under kFastLimit it holds the value: a signed conversion to
    // and from double is one instruction each way, an unsigned one a test and
    // several.
    const auto whole = static_cast<std::int64_t>(scaled);
    const double fraction = scaled - static_cast<double>(whole);
    if (!(std::fabs(fraction - 0.5) > scaled * kRelativeTieMargin)) {
        return false;
    }
    units = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1U : 0U);
    return true;
}

// "00" to "99", so that the digits come out two at a time.
constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// Writes the last `decimals` digits of `units` and the point before them,
// right to left so that they end just before `end`, leaves the whole part in
// `units` and returns where the point is (`end` without places).
template <typename Unsigned>
char* formPlaces(char* const end, Unsigned& units, int decimals, char decimalPoint) {
    char* point = end;
    int placesLeft = decimals;
    while (placesLeft >= 2) {
        point -= 2;
        std::memcpy(point, &kDigitPairs[std::size_t{2} * (units % 100)], 2);
        units /= 100;
        placesLeft -= 2;
    }
    if (placesLeft == 1) {
        *--point = static_cast<char>('0' + units % 10);
        units /= 10;
    }
    if (decimals > 0) {
        *--point = decimalPoint;
    }
    return point;
}

// Writes `units` with the point `decimals` places from the right and at least
// one integer digit, right to left so that it ends just before `end`;
// returns where the text begins. Takes the narrowest type that holds
// `units`: dividing by 100 is a multiplication whose 32-bit form is shorter
// and quicker than the 64-bit one, and most results need no more.
template <typename Unsigned>
char* formScaled(char* const end, Unsigned units, int decimals, char decimalPoint) {
    char* first = formPlaces(end, units, decimals, decimalPoint);
    while (units >= 100) {
        first -= 2;
        std::memcpy(first, &kDigitPairs[std::size_t{2} * (units % 100)], 2);
        units /= 100;
    }
    if (units >= 10) {
        first -= 2;
        std::memcpy(first, &kDigitPairs[std::size_t{2} * units], 2);
    } else {
        *--first = static_cast<char>('0' + units);
    }
    return first;
}

// Holds any text under kFastLimit: at most 13 digits with the zeros of
// kMaxFastDecimals places, a point and a sign; 16 bytes are one move.
constexpr std::size_t kFastTextBlock = 16;
static_assert(kShortDecimalRoom == kFastTextBlock);

// Room before the end of a formed text for the most it writes there: the
// places, the point, the ten digits of any 32-bit whole part and a sign.
constexpr std::size_t kFormingRoom = 32;

// Where a text is formed: it ends kFormingRoom bytes in, and the
// kFastTextBlock bytes after it stay zero, so that a move of kFastTextBlock
// bytes from the text's first byte reads only bytes that were written.
using FormingBlock = std::array<char, kFormingRoom + kFastTextBlock>;

// Only the bytes after the text are read without being written.
void clearAfterText(FormingBlock& block) {
    std::memset(block.data() + kFormingRoom, 0, kFastTextBlock);
}

constexpr std::uint32_t kPowersOfTen32[] = {1U,      10U,      100U,      1000U,      10000U,
                                            100000U, 1000000U, 10000000U, 100000000U, 1000000000U};

// The number of decimal digits of `v`, 1 for 0: from its bit length, which
// gives the count or one less.
int digitCount(std::uint32_t v) {
    const int bits = 32 - __builtin_clz(v | 1U);
    const int guess = (bits * 1233) >> 12;
    return guess + ((v | 1U) >= kPowersOfTen32[guess] ? 1 : 0);
}

// formScaled for the usual 32-bit `units`, without a branch that depends on
// the value for whole parts of up to four digits: four are written and the
// text starts at its first significant one, and the sign is written where it
// would go and counted in or not. Which way such a branch goes is known only
// when the value is, at the end of a chain of double arithmetic, so each
// mispredicted one costs that whole chain again.
char* formScaledWithoutBranches(char* const end, std::uint32_t units, bool negative, int decimals,
                                char decimalPoint) {
    const bool minus = negative && units != 0;
    char* const point = formPlaces(end, units, decimals, decimalPoint);
    // Four digits always, which most whole parts need at most, so that
    // their count takes no branch; a longer one's pairs in a loop.
    std::uint32_t rest = units;
    char* pair = point;
    for (int count = 0; count < 2; ++count) {
        pair -= 2;
        std::memcpy(pair, &kDigitPairs[std::size_t{2} * (rest % 100)], 2);
        rest /= 100;
    }
    while (rest != 0) {
        pair -= 2;
        std::memcpy(pair, &kDigitPairs[std::size_t{2} * (rest % 100)], 2);
        rest /= 100;
    }
    char* first = point - digitCount(units);
    first[-1] = '-';
    return first - (minus ? 1 : 0);
}

// Forms the text of `units` in `block` and returns where it begins.
char* formText(FormingBlock& block, bool negative, std::uint64_t units, int decimals,
               char decimalPoint) {
    char* const end = block.data() + kFormingRoom;
    if (units <= std::numeric_limits<std::uint32_t>::max()) {
        return formScaledWithoutBranches(end, static_cast<std::uint32_t>(units), negative, decimals,
                                         decimalPoint);
    }
    char* first = formScaled(end, units, decimals, decimalPoint);
    if (negative) {
        *--first = '-';
    }
    return first;
}

// The text is formed in one buffer and appended once: results are mostly
// short, and each copy or append of a few bytes costs as much as forming them.
// It is appended as a block of kFastTextBlock bytes, which compiles to one
// move where a copy of the text's own length is a call to the C library, and
// the string is then cut back to the text. The digits come from the loops of
// formScaled: a string is given one number at a time, mostly a column of
// alike values (a record's times and phases), whose branches are predicted
// well and whose whole parts are short.
void appendScaled(std::string& out, bool negative, std::uint64_t units, int decimals,
                  char decimalPoint) {
    // The text ends in the middle; the block reads on into the zeros after it.
    std::array<char, 2 * kFastTextBlock> buffer{};
    char* const end = buffer.data() + kFastTextBlock;
    char* first = units <= std::numeric_limits<std::uint32_t>::max()
                      ? formScaled(end, static_cast<std::uint32_t>(units), decimals, decimalPoint)
                      : formScaled(end, units, decimals, decimalPoint);
    if (negative && units != 0) {
        *--first = '-';
    }
    const auto length = static_cast<std::size_t>(end - first);
    out.append(first, kFastTextBlock);
    out.resize(out.size() - (kFastTextBlock - length));
}

// A row's many numbers, into the caller's buffer: their values and lengths
// change from one to the next, so they are formed without the branches.
char* writeScaled(char* const destination, bool negative, std::uint64_t units, int decimals,
                  char decimalPoint) {
    FormingBlock block;
    clearAfterText(block);
    const char* const first = formText(block, negative, units, decimals, decimalPoint);
    std::memcpy(destination, first, kFastTextBlock);
    return destination + (block.data() + kFormingRoom - first);
}

char* writeShortScaled(char* first, double value, int decimals, int power, char decimalPoint) {
    std::uint64_t units = 0;
    if (decimals < 0 || decimals > kMaxFastDecimals || !fastUnits(value, decimals + power, units)) {
        return nullptr;
    }
    return writeScaled(first, std::signbit(value), units, decimals, decimalPoint);
}

}  // namespace

void appendDecimalExactly(std::string& out, long double value, int decimals, char decimalPoint,
                          Rounding rounding) {
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-INF" : "INF";
        return;
    }
    decimals = decimals < 0 ? 0 : decimals;

    DecimalDigits d =
        rounding == Rounding::Once ? toExactDigits(value, decimals) : toDecimalDigits(value);
    if (value == 0) {
        d.digits.clear();
    }
    roundToDecimals(d, decimals);

    const bool roundsToZero = d.digits.find_first_not_of('0') == std::string::npos;
    if (d.negative && !roundsToZero) {
        out.push_back('-');
    }
    if (d.pointPosition <= 0) {
        out.push_back('0');
    }
    for (long i = 0; i < d.pointPosition; ++i) {
        out.push_back(digitAt(d, i));
    }
    if (decimals > 0) {
        out.push_back(decimalPoint);
        for (long i = 0; i < decimals; ++i) {
            out.push_back(digitAt(d, d.pointPosition + i));
        }
    }
}

void appendDecimal(std::string& out, long double value, int decimals, char decimalPoint,
                   Rounding rounding) {
    if (decimals >= 0 && decimals <= kMaxFastDecimals) {
        // Decided in double arithmetic, whose x87 counterpart costs several
        // times as much; kRelativeTieMargin covers the narrowing.
        const double narrowed = static_cast<double>(value);
        std::uint64_t units = 0;
        if (fastUnits(narrowed, decimals, units)) {
            appendScaled(out, std::signbit(narrowed), units, decimals, decimalPoint);
            return;
        }
    }
    appendDecimalExactly(out, value, decimals, decimalPoint, rounding);
}

char* writeShortDecimal(char* first, double value, int decimals, char decimalPoint) {
    return writeShortScaled(first, value, decimals, 0, decimalPoint);
}

char* writeShortPercent(char* first, double ratio, int decimals, char decimalPoint) {
    return writeShortScaled(first, ratio, decimals, kPercentPower, decimalPoint);
}

std::string formatDecimal(long double value, int decimals, char decimalPoint, Rounding rounding) {
    std::string text;
    appendDecimal(text, value, decimals, decimalPoint, rounding);
    return text;
}

}  // namespace trivane
