// SPDX-License-Identifier: GPL-3.0-or-later
#include "comtrade/calendar.h"

#include <array>

#include "comtrade/text_fields.h"

namespace trivane::comtrade {
namespace {

constexpr std::int64_t kSecond = 1'000'000'000;
constexpr std::int64_t kDay = 86'400 * kSecond;

// Days from 1970-01-01 of a date of the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

struct Civil {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

Civil civilFromDays(std::int64_t days) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shifted = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * shifted + 2) / 5 + 1;
    const unsigned month = shifted < 10 ? shifted + 3 : shifted - 9;
    const std::int64_t year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2);
    return {year, month, day};
}

bool onCalendar(const DateTime& t) {
    static constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (t.month < 1 || t.month > 12 || t.day < 1) {
        return false;
    }
    const bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
    return t.day <= kDays[static_cast<std::size_t>(t.month - 1)] + (t.month == 2 && leap ? 1 : 0);
}

std::int64_t powerOfTen(int digits) {
    std::int64_t value = 1;
    for (int i = 0; i < digits; ++i) {
        value *= 10;
    }
    return value;
}

}  // namespace

std::optional<std::int64_t> nanosecondsOf(const DateTime& time) {
    if (!time.given || !onCalendar(time) || time.fractionDigits < 0 || time.fractionDigits > 9) {
        return std::nullopt;
    }
    const std::int64_t days = daysFromCivil(time.year, static_cast<unsigned>(time.month),
                                            static_cast<unsigned>(time.day));
    const std::int64_t seconds = time.hour * 3600LL + time.minute * 60LL + time.second;
    const std::int64_t fraction =
        static_cast<std::int64_t>(time.fraction) * powerOfTen(9 - time.fractionDigits);
    return days * kDay + seconds * kSecond + fraction;
}

DateTime dateTimeAt(std::int64_t nanoseconds, int fractionDigits) {
    fractionDigits = fractionDigits < 0 ? 0 : fractionDigits > 9 ? 9 : fractionDigits;
    const std::int64_t unit = powerOfTen(9 - fractionDigits);
    // Rounded to the fraction's last digit, halves away from zero.
    std::int64_t units = nanoseconds / unit;
    const std::int64_t rest = nanoseconds % unit;
    if (2 * rest >= unit) {
        ++units;
    } else if (2 * rest <= -unit) {
        --units;
    }
    const std::int64_t perDay = kDay / unit;
    std::int64_t days = units / perDay;
    std::int64_t within = units % perDay;
    if (within < 0) {
        within += perDay;
        --days;
    }
    const Civil date = civilFromDays(days);
    const std::int64_t perSecond = kSecond / unit;
    const std::int64_t seconds = within / perSecond;
    DateTime time;
    time.year = static_cast<int>(date.year);
    time.month = static_cast<int>(date.month);
    time.day = static_cast<int>(date.day);
    time.hour = static_cast<int>(seconds / 3600);
    time.minute = static_cast<int>(seconds / 60 % 60);
    time.second = static_cast<int>(seconds % 60);
    time.fraction = static_cast<std::uint32_t>(within % perSecond);
    time.fractionDigits = fractionDigits;
    return time;
}

std::optional<int> timeCodeSeconds(std::string_view code) {
    code = trimmed(code);
    if (code == "Z" || code == "z" || code == "0") {
        return 0;
    }
    int sign = 1;
    if (!code.empty() && (code.front() == '+' || code.front() == '-')) {
        sign = code.front() == '-' ? -1 : 1;
        code.remove_prefix(1);
    }
    const auto digits = [](std::string_view text, std::size_t most) -> std::optional<int> {
        if (text.empty() || text.size() > most) {
            return std::nullopt;
        }
        int value = 0;
        for (const char c : text) {
            if (c < '0' || c > '9') {
                return std::nullopt;
            }
            value = value * 10 + (c - '0');
        }
        return value;
    };
    const auto h = code.find_first_of("hH");
    const auto hours = digits(code.substr(0, h), 2);
    if (!hours || *hours > 14) {
        return std::nullopt;
    }
    int minutes = 0;
    if (h != std::string_view::npos && h + 1 < code.size()) {
        const auto given = digits(code.substr(h + 1), 2);
        if (!given || *given > 59) {
            return std::nullopt;
        }
        minutes = *given;
    }
    return sign * (*hours * 3600 + minutes * 60);
}

}  // namespace trivane::comtrade
