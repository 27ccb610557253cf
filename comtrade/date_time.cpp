// SPDX-License-Identifier: GPL-3.0-or-later
#include "comtrade/date_time.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "comtrade/text_fields.h"

namespace trivane::comtrade {
namespace {

// Days from 1970-01-01 of a date of the proleptic Gregorian calendar.
long long daysFromCivil(long long year, unsigned month, unsigned day) {
    year -= month <= 2 ? 1 : 0;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<long long>(dayOfEra) - 719468;
}

bool isDate(int year, int month, int day) {
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1) {
        return false;
    }
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kDays[static_cast<std::size_t>(month - 1)] + (month == 2 && leap ? 1 : 0);
}

// A whole number of at most `most` digits; empty for anything else.
std::optional<int> digits(std::string_view text, std::size_t most) {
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
}

std::vector<std::string_view> split(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const auto at = text.find_first_of(separators, start);
        parts.push_back(
            trimmed(text.substr(start, at == std::string_view::npos ? at : at - start)));
        if (at == std::string_view::npos) {
            return parts;
        }
        start = at + 1;
    }
}

// A date of three numbers: year first where it has four digits, else day and
// month in the revision's order, or the other where only that makes a date.
// False where the text holds no three numbers.
bool readDate(std::string_view text, bool monthFirst, DateTime& stamp, std::string& note) {
    const auto parts = split(text, "/.-");
    if (parts.size() != 3) {
        return false;
    }
    const auto first = digits(parts[0], 4);
    const auto second = digits(parts[1], 2);
    const auto third = digits(parts[2], 4);
    if (!first || !second || !third) {
        return false;
    }
    if (parts[0].size() == 4) {
        stamp.year = *first;
        stamp.month = *second;
        stamp.day = *third;
        return true;
    }
    stamp.year = *third + (parts[2].size() == 2 ? (*third < 70 ? 2000 : 1900) : 0);
    const int day = monthFirst ? *second : *first;
    const int month = monthFirst ? *first : *second;
    if (!isDate(stamp.year, month, day) && isDate(stamp.year, day, month)) {
        note = monthFirst ? "the date is not month/day/year; read as day/month/year"
                          : "the date is not day/month/year; read as month/day/year";
        stamp.day = month;
        stamp.month = day;
    } else {
        stamp.day = day;
        stamp.month = month;
    }
    return true;
}

// hh:mm:ss.ffffff, or the parts of it a writer kept (mm:ss.f is not told
// from hh:mm, so two parts are hours and minutes; one part is seconds, and
// may be only a fraction: ".447"). False where a part is not a number.
bool readTime(std::string_view text, DateTime& stamp) {
    const auto parts = split(text, ":");
    if (parts.size() > 3) {
        return false;
    }
    std::string_view seconds = parts.size() == 2 ? std::string_view("0") : parts.back();
    if (const auto dot = seconds.find('.'); dot != std::string_view::npos) {
        const std::string_view fraction = seconds.substr(dot + 1);
        if (fraction.empty() || fraction.size() > 9) {
            return false;
        }
        for (const char c : fraction) {
            if (c < '0' || c > '9') {
                return false;
            }
            stamp.fraction = stamp.fraction * 10 + static_cast<std::uint32_t>(c - '0');
        }
        stamp.fractionDigits = static_cast<int>(fraction.size());
        seconds = seconds.substr(0, dot);
    }
    const auto whole = seconds.empty() ? std::optional<int>(0) : digits(seconds, 6);
    if (!whole) {
        return false;
    }
    stamp.second = *whole;
    if (parts.size() >= 2) {
        const auto hour = digits(parts[0], 6);
        const auto minute = digits(parts[1], 4);
        if (!hour || !minute) {
            return false;
        }
        stamp.hour = *hour;
        stamp.minute = *minute;
    }
    stamp.timeParts = static_cast<int>(parts.size());
    return true;
}

DateTime readDateTime(std::string_view line, bool monthFirst, std::string& note,
                      DateOddity& oddity) {
    DateTime stamp;
    note.clear();
    line = trimmed(line);
    stamp.written = std::string(line);
    if (line.empty() || line == ",") {
        stamp.given = false;
        note = "is blank";
        oddity = DateOddity::Blank;
        return stamp;
    }
    std::string_view dateText;
    std::string_view timeText;
    if (const auto comma = line.find(','); comma != std::string_view::npos) {
        dateText = trimmed(line.substr(0, comma));
        timeText = trimmed(line.substr(comma + 1));
    } else if (line.find('/') != std::string_view::npos ||
               line.find('-') != std::string_view::npos) {
        dateText = line;
    } else {
        timeText = line;
    }
    std::string orderNote;
    const bool dateRead = !dateText.empty() && readDate(dateText, monthFirst, stamp, orderNote);
    const bool timeRead = readTime(timeText, stamp);
    if (!dateRead) {
        stamp.year = stamp.month = stamp.day = 0;
    }
    if (!timeRead) {
        stamp.timeParts = 0;
    }
    if (stamp.onCalendar()) {
        note = orderNote;
        oddity = orderNote.empty() ? DateOddity::None : DateOddity::OtherOrder;
        return stamp;
    }
    stamp.dateText = std::string(dateText);
    if (!timeRead) {
        // Nothing to measure it by: as good as blank.
        stamp.given = false;
        note = quoteForMessage(line) + " is neither a date nor a time; it is left out";
        oddity = DateOddity::Unreadable;
    } else if (dateText.empty()) {
        oddity = DateOddity::NoDate;
        note = quoteForMessage(line) +
               " has no date: no absolute time is shown, and it is measured only against a "
               "time written alike";
    } else {
        oddity = DateOddity::NotOnCalendar;
        note = quoteForMessage(line) +
               " is not a date and time of the calendar: no absolute time is shown, and it is "
               "measured only against a time written alike";
    }
    return stamp;
}

}  // namespace

DateTime parseDateTime(std::string_view line, bool monthFirst, std::string& note,
                       DateOddity* oddity) {
    DateOddity found = DateOddity::None;
    DateTime stamp = readDateTime(line, monthFirst, note, found);
    if (oddity != nullptr) {
        *oddity = found;
    }
    return stamp;
}

std::optional<double> secondsBetween(const DateTime& from, const DateTime& to) {
    if (!from.given || !to.given) {
        return std::nullopt;
    }
    const auto fraction = [](const DateTime& t) {
        return static_cast<double>(t.fraction) / std::pow(10.0, t.fractionDigits);
    };
    if (from.onCalendar() && to.onCalendar()) {
        // Whole seconds apart, and the fractions apart, kept separate so that
        // a microsecond survives next to the seconds since 1970.
        const auto wholeSeconds = [](const DateTime& t) {
            return daysFromCivil(t.year, static_cast<unsigned>(t.month),
                                 static_cast<unsigned>(t.day)) *
                       86400LL +
                   t.hour * 3600LL + t.minute * 60LL + t.second;
        };
        return static_cast<double>(wholeSeconds(to) - wholeSeconds(from)) +
               (fraction(to) - fraction(from));
    }
    if (from.onCalendar() || to.onCalendar() || from.dateText != to.dateText ||
        from.timeParts != to.timeParts) {
        return std::nullopt;
    }
    const auto whole = [](const DateTime& t) {
        return t.hour * 3600LL + t.minute * 60LL + t.second;
    };
    return static_cast<double>(whole(to) - whole(from)) + (fraction(to) - fraction(from));
}

bool DateTime::onCalendar() const {
    return given && isDate(year, month, day) && timeParts == 3 && hour <= 23 && minute <= 59 &&
           second <= 60;
}

std::string DateTime::isoText() const {
    if (!given) {
        return "not given";
    }
    if (!onCalendar()) {
        return visibleText(written) + " (not a date)";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour,
                  minute, second);
    std::string result(text);
    if (fractionDigits > 0) {
        std::snprintf(text, sizeof text, ".%0*u", fractionDigits, fraction);
        result += text;
    }
    return result;
}

}  // namespace trivane::comtrade
