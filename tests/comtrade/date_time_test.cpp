// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "comtrade/date_time.h"

namespace trivane::comtrade {
namespace {

DateTime at(int year, int month, int day, int hour, int minute, int second, std::uint32_t fraction,
            int digits) {
    DateTime t;
    t.year = year;
    t.month = month;
    t.day = day;
    t.hour = hour;
    t.minute = minute;
    t.second = second;
    t.fraction = fraction;
    t.fractionDigits = digits;
    return t;
}

TEST(SecondsBetween, CountsAcrossDaysMonthsAndFractionsOfAnyLength) {
    const struct {
        DateTime start;
        DateTime trigger;
        std::optional<double> seconds;
    } rows[] = {
        {at(2024, 2, 28, 23, 59, 59, 900000, 6), at(2024, 2, 29, 0, 0, 0, 100000, 6), 0.2},
        {at(2023, 12, 31, 23, 59, 59, 999999999, 9), at(2024, 1, 1, 0, 0, 0, 1, 9), 2e-9},
        {at(2011, 3, 24, 12, 30, 0, 250, 3), at(2011, 3, 24, 12, 29, 59, 75, 2), -0.5},
        {at(2023, 2, 29, 0, 0, 0, 0, 0), at(2023, 3, 1, 0, 0, 0, 0, 0), std::nullopt},
    };
    for (const auto& row : rows) {
        const auto seconds = secondsBetween(row.start, row.trigger);
        ASSERT_EQ(seconds.has_value(), row.seconds.has_value()) << row.start.isoText();
        if (seconds) {
            EXPECT_NEAR(*seconds, *row.seconds, 1e-12) << row.start.isoText();
        }
    }
}

// One row per form a writer puts a start time in, with what is read of it
// and what a trigger written alike 0.25 s later is measured as.
struct DateForm {
    const char* name;
    const char* start;
    const char* trigger;
    bool monthFirst;
    const char* iso;   ///< isoText of the start
    const char* note;  ///< a part of the note; "" for none
    std::optional<double> triggerSeconds;
};

void PrintTo(const DateForm& form, std::ostream* os) {
    *os << form.name;
}

class DateForms : public ::testing::TestWithParam<DateForm> {};

TEST_P(DateForms, AreReadForWhatTheySay) {
    const DateForm& form = GetParam();
    std::string note;
    const DateTime start = parseDateTime(form.start, form.monthFirst, note);
    EXPECT_EQ(start.isoText(), form.iso);
    if (std::string(form.note).empty()) {
        EXPECT_EQ(note, "");
    } else {
        EXPECT_NE(note.find(form.note), std::string::npos) << note;
    }
    std::string triggerNote;
    const DateTime trigger = parseDateTime(form.trigger, form.monthFirst, triggerNote);
    const auto seconds = secondsBetween(start, trigger);
    ASSERT_EQ(seconds.has_value(), form.triggerSeconds.has_value());
    if (seconds) {
        EXPECT_NEAR(*seconds, *form.triggerSeconds, 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Writers, DateForms,
    ::testing::Values(
        DateForm{"day_month_year", "15/02/2021,05:32:14.666000", "15/02/2021,05:32:15.671000",
                 false, "2021-02-15T05:32:14.666000", "", 1.005},
        DateForm{"month_day_two_digit_year_of_1991", "02/15/21,08:04:26.760",
                 "02/15/21,08:04:27.010", true, "2021-02-15T08:04:26.760", "", 0.25},
        DateForm{"single_digit_day_and_month", "7/3/2022,1:02:03.5", "7/3/2022,1:02:03.75", false,
                 "2022-03-07T01:02:03.5", "", 0.25},
        DateForm{"month_first_in_a_later_revision", "03/24/2011,12:30:00.000000",
                 "03/24/2011,12:30:00.250000", false, "2011-03-24T12:30:00.000000",
                 "not day/month/year; read as month/day/year", 0.25},
        DateForm{"year_first_with_dashes", "2017-05-25,08:13:16.587", "2017-05-25,08:13:16.837",
                 false, "2017-05-25T08:13:16.587", "", 0.25},
        DateForm{"dotted_date", "25.05.2017,08:13:16.587", "25.05.2017,08:13:16.837", false,
                 "2017-05-25T08:13:16.587", "", 0.25},
        DateForm{"fraction_only_no_date", ".447000", ".743250", false, ".447000 (not a date)",
                 "has no date", 0.29625},
        DateForm{"month_00_and_hour_544", "00/00/0,544:00:00.000000", "00/00/0,544:00:00.250000",
                 false, "00/00/0,544:00:00.000000 (not a date)",
                 "is not a date and time of the calendar", 0.25},
        DateForm{"no_date_against_a_date", ".447000", "15/02/2021,05:32:15.671000", false,
                 ".447000 (not a date)", "has no date", std::nullopt},
        DateForm{"date_beyond_the_month", "31/02/2021,05:32:14.000000",
                 "31/02/2021,05:32:14.250000", false, "31/02/2021,05:32:14.000000 (not a date)",
                 "is not a date and time of the calendar", 0.25},
        DateForm{"blank", ",", ",", false, "not given", "is blank", std::nullopt},
        DateForm{"neither_date_nor_time", "soon", "later", false, "not given",
                 "is neither a date nor a time", std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace trivane::comtrade
