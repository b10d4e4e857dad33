/*
 * Builds the header's fixed-width date text by cutting three-letter names out of two packed
 * strings.
 */
#include "survey/date_text.h"

#include "console/format_text.h"
#include "survey/machine_info.h"

namespace {
const char kWeekdays[] = "SunMonTueWedThuFriSat";
const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
}  // namespace

void format_date_text(const ClockReading& now, char* out) {
    const char* weekday = &kWeekdays[(now.weekday % 7) * 3];
    // Month 12 gives (12 + 11) % 12 = 11 and offset 33, "Dec"; the remainder keeps the index
    // inside the string.
    const char* month = &kMonths[((now.month + 11) % 12) * 3];
    format_text(out, kDateTextLength + 1, "%c%c%c %c%c%c %02d %02d:%02d:%02d %04d", weekday[0],
                weekday[1], weekday[2], month[0], month[1], month[2], now.day, now.hour, now.minute,
                now.second, now.year);
}
