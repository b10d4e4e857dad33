// NUMCHECK.COM: writes every case of number_cases.cpp, one line each, as
// the 8086 build computes it.
#include "com_entry.h"
#include "dos/number_cases.h"
#include "platform/pc.h"

extern "C" void com_entry() {
    char line[64];
    for (uint16_t i = 0; i < kNumberCaseCount; ++i) {
        const uint16_t length = number_case_line(i, line, sizeof line);
        write_stdout(line, length);
        write_stdout("\n", 1);
    }
    end_process(0);
}
