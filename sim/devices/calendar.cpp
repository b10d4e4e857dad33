/*
 * Adds elapsed virtual time to a start date by reducing both to seconds since 1970, then splits
 * the sum back into date and time. The two day conversions are inverses and count years from 1
 * March, which puts the leap day last, so month starts follow one formula.
 */
#include "sim/devices/calendar.h"

#include "sim/devices/bios_data_area.h"
#include "sim/virtual_clock.h"

namespace sim {

namespace {
constexpr int64_t kSecondsPerDay = 86400;
constexpr uint64_t kPicosecondsPerHundredth = kPicosecondsPerSecond / 100;
// The BIOS tick: 65536 input clocks of the timer.
constexpr uint64_t kPitClocksPerTick = 0x10000;
}  // namespace

int64_t days_from_civil(int64_t year, unsigned month, unsigned day) {
    year -= month <= 2 ? 1 : 0;
    // Rounds down for negative years too: year -1 gives era -1 and year_of_era 399.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned year_of_era = static_cast<unsigned>(year - era * 400);
    // March counts as month 0. For 1 May this gives (153 * 2 + 2) / 5 = 61, the days of March and
    // April.
    const unsigned day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned day_of_era =
        year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    // An era of 400 years has 146097 days; 719468 is the distance from 0000-03-01 to 1970-01-01.
    return era * 146097 + static_cast<int64_t>(day_of_era) - 719468;
}

namespace {
void civil_from_days(int64_t days, int64_t& year, unsigned& month, unsigned& day) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned day_of_era = static_cast<unsigned>(days - era * 146097);
    // Takes out the leap days before dividing by 365. Day 1460, the leap day ending year 3,
    // becomes 1459 and stays in year 3 instead of opening year 4.
    const unsigned year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const unsigned day_of_year =
        day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const unsigned mp = (5 * day_of_year + 2) / 153;
    day = day_of_year - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int64_t>(year_of_era) + era * 400 + (month <= 2 ? 1 : 0);
}
}  // namespace

uint32_t seconds_since_midnight(const CalendarTime& time) {
    return time.hour * 3600u + time.minute * 60u + time.second;
}

uint32_t ticks_for_time_of_day(const CalendarTime& time) {
    // The product passes 32 bits within an hour, hence the 64-bit arithmetic.
    const uint64_t ticks =
        static_cast<uint64_t>(seconds_since_midnight(time)) * kPitInputHz / kPitClocksPerTick;
    return static_cast<uint32_t>(ticks % kTicksPerDay);
}

CalendarInstant calendar_after(const CalendarTime& start, uint64_t elapsed_ps) {
    const int64_t start_days = days_from_civil(start.year, start.month, start.day);
    const uint64_t elapsed_seconds = elapsed_ps / kPicosecondsPerSecond;
    const int64_t total_seconds = start_days * kSecondsPerDay + seconds_since_midnight(start) +
                                  static_cast<int64_t>(elapsed_seconds);
    int64_t days = total_seconds / kSecondsPerDay;
    int64_t second_of_day = total_seconds % kSecondsPerDay;
    // Division truncates towards zero, so a moment before 1970 needs a borrow: -1 second becomes
    // second 86399 of day -1.
    if (second_of_day < 0) {
        second_of_day += kSecondsPerDay;
        --days;
    }
    CalendarInstant now;
    int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    civil_from_days(days, year, month, day);
    now.year = static_cast<uint16_t>(year);
    now.month = static_cast<uint8_t>(month);
    now.day = static_cast<uint8_t>(day);
    // 1970-01-01 was a Thursday.
    now.weekday = static_cast<uint8_t>(((days % 7) + 11) % 7);
    now.hour = static_cast<uint8_t>(second_of_day / 3600);
    now.minute = static_cast<uint8_t>((second_of_day / 60) % 60);
    now.second = static_cast<uint8_t>(second_of_day % 60);
    // The start time holds whole seconds, so the fraction comes from the elapsed time alone.
    now.hundredths =
        static_cast<uint8_t>((elapsed_ps % kPicosecondsPerSecond) / kPicosecondsPerHundredth);
    return now;
}

}  // namespace sim
