// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The start and trigger times of a record, as its configuration writes them.
// Nothing that times the samples needs them, and writers get them wrong in
// every way: no date at all (".447000"), a month 00 and an hour 544, one
// digit for a day or a month, two for the year, the day and month the other
// way round. So a time is read for what it says: a moment of the calendar
// where it is one, and otherwise a time that only another written in the same
// form can be measured against.

namespace trivane::comtrade {

struct DateTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    std::uint32_t fraction = 0;  ///< of a second, in units of 10^-fractionDigits
    int fractionDigits = 0;
    /// False where the record leaves the time blank; no number needs it.
    bool given = true;
    /// The text as written, for a message and where it is not a moment.
    std::string written;
    /// The date's text where it is not one of the calendar (empty where none
    /// is written), and how many of hours, minutes and seconds the time
    /// writes: two times are measured against each other by their times of
    /// day only where both are written so alike.
    std::string dateText;
    int timeParts = 3;

    /// Given, with a date of the calendar and a time of a day: only then is
    /// it a moment that can be shown.
    bool onCalendar() const;

    /// ISO 8601 text, keeping the fraction's digits as written; "not given"
    /// for a blank time; the text as written and "(not a date)" for one that
    /// is not a moment of the calendar.
    std::string isoText() const;
};

/// What is odd about a written time, if anything.
enum class DateOddity { None, Blank, OtherOrder, NoDate, NotOnCalendar, Unreadable };

/// `line` ("date,time") read as a date and a time. `monthFirst` where the
/// revision writes mm/dd/yy; where only the other order makes a date, it is
/// taken so. What is odd about it is put into `note` (one clause, empty
/// where nothing is) and, where asked, `oddity`.
DateTime parseDateTime(std::string_view line, bool monthFirst, std::string& note,
                       DateOddity* oddity = nullptr);

/// Seconds from `from` to `to`: by the calendar where both are on it; by
/// their times of day where neither is but both are written alike (the same
/// date text, or none, and as many parts of the time); else empty.
std::optional<double> secondsBetween(const DateTime& from, const DateTime& to);

}  // namespace trivane::comtrade
