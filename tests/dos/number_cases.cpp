#include "dos/number_cases.h"

#include "console/format_text.h"
#include "survey/cpu_identification.h"
#include "survey/machine_info.h"

namespace {

// What a case hands the formatter: an int, an unsigned, a long or an
// unsigned long.
struct FormatCase {
    const char* pattern;
    char kind;  // 'd', 'u', 'l', 'L'
    long number;
    unsigned long unsigned_number;
};

const FormatCase kFormatCases[] = {
    {"%d", 'd', -32768L, 0},       {"%d", 'd', 32767L, 0},        {"%+06d", 'd', -42L, 0},
    {"%u", 'u', 0, 65535UL},       {"%x %X", 'u', 0, 0xBEEFUL},   {"%5u|%-5u|", 'u', 0, 40000UL},
    {"%hd", 'd', -1L, 0},          {"%ld", 'l', 2147483647L, 0},  {"%ld", 'l', -2147483647L - 1, 0},
    {"%ld", 'l', 2000000000L, 0},  {"%ld", 'l', 65536L, 0},       {"%06ld", 'l', 999999L, 0},
    {"%lu", 'L', 0, 4000000000UL}, {"%lu", 'L', 0, 4294967295UL}, {"%lx", 'L', 0, 0xFFFFFFFFUL},
    {"%08lX", 'L', 0, 0xABCDEFUL}, {"%12lu|", 'L', 0, 65536UL},
};
const uint16_t kFormatCaseCount = sizeof kFormatCases / sizeof kFormatCases[0];

// Tick differences of the speed measurement: from the slowest PC/XT to a
// processor too fast for the method, where the 32-bit quotient exceeds 16
// bits.
struct SpeedCase {
    uint8_t cpu_type;
    uint16_t difference;
};

const SpeedCase kSpeedCases[] = {
    {Cpu8088, 36540}, {Cpu286, 23863}, {Cpu386, 8000}, {Cpu486, 2000},
    {Cpu486, 1},      {Cpu486, 0},     {Cpu486, 56},
};

static_assert(sizeof kFormatCases / sizeof kFormatCases[0] +
                      sizeof kSpeedCases / sizeof kSpeedCases[0] ==
                  kNumberCaseCount,
              "the case count");

uint16_t format_case(const FormatCase& c, char* out, uint16_t capacity) {
    switch (c.kind) {
        case 'd':
            return format_text(out, capacity, c.pattern, static_cast<int>(c.number));
        case 'u':
            return format_text(out, capacity, c.pattern, static_cast<unsigned>(c.unsigned_number),
                               static_cast<unsigned>(c.unsigned_number));
        case 'l':
            return format_text(out, capacity, c.pattern, c.number);
        default:
            return format_text(out, capacity, c.pattern, c.unsigned_number);
    }
}

}  // namespace

uint16_t number_case_line(uint16_t index, char* out, uint16_t capacity) {
    if (index < kFormatCaseCount) return format_case(kFormatCases[index], out, capacity);
    const SpeedCase& c = kSpeedCases[index - kFormatCaseCount];
    return format_text(out, capacity, "%u MHz", mhz_from_tick_difference(c.cpu_type, c.difference));
}
