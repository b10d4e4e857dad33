// What machine identification found at start-up.
#pragma once

#include <stdint.h>
#include "platform/compiler.h"

enum CpuType BYTE_ENUM {
    Cpu8088 = 0,
    Cpu80188 = 1,
    Cpu286 = 2,
    Cpu386 = 3,
    Cpu486 = 4,
};

const uint8_t kDateTextLength = 24;

struct MachineInfo {
    uint8_t cpu_type;
    uint16_t cpu_mhz;                     // whole MHz, at most four digits
    char date_text[kDateTextLength + 1];  // 24 characters and a zero
    uint16_t dos_version;                 // major in the high byte, minor in the low
    uint16_t conventional_kb;
    uint16_t model_index;
};

extern MachineInfo machine_info;

// Fills machine_info.
void survey_machine();
