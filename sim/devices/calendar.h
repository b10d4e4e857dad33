// Civil date arithmetic for the machine's clock: the power-on date and time
// of day plus the virtual time since power-on (proleptic Gregorian calendar).
#pragma once

#include <cstdint>

#include "sim/machine_config.h"

namespace sim {

struct CalendarInstant {
    uint16_t year = 0;
    uint8_t month = 0;    // 1 to 12
    uint8_t day = 0;      // 1 to 31
    uint8_t weekday = 0;  // 0 = Sunday
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
    uint8_t hundredths = 0;
};

// Days since 1970-01-01 of a civil date.
int64_t days_from_civil(int64_t year, unsigned month, unsigned day);
CalendarInstant calendar_after(const CalendarTime& start, uint64_t elapsed_ps);
uint32_t seconds_since_midnight(const CalendarTime& time);
// The BIOS tick count that belongs to a time of day (18.2 ticks a second).
uint32_t ticks_for_time_of_day(const CalendarTime& time);

}  // namespace sim
