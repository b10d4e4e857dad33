// Processor class and clock speed.
#pragma once

#include <stdint.h>
#include "platform/compiler.h"

struct DivisionForm {
    enum Value BYTE_ENUM { Short = 0, Full = 1 };
};

uint8_t identify_cpu();
// Elapsed timer channel 2 ticks of `passes` division passes in `form`.
uint16_t time_division_passes(DivisionForm::Value form, uint8_t passes);
// The highest clock the Computer item's status text and the Computer panel
// show: four digits.
const uint16_t kFastestShownMhz = 9999;

// What the speed measurement gives.
struct CpuSpeed {
    uint8_t cpu_type;  // a CpuType
    uint16_t mhz;      // whole MHz, rounded, at most kFastestShownMhz
    CpuSpeed() : cpu_type(0), mhz(0) {}
};
CpuSpeed measure_cpu_speed();
// The MHz that a tick difference gives for a processor class, with the
// guards for differences too small for the method (see the source).
uint16_t mhz_from_tick_difference(uint8_t cpu_type, uint16_t difference);

extern const char* const cpu_type_names[5];
