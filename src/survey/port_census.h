// The parallel ports the BIOS lists, the ones that answer, and their types.
#pragma once

#include <stdint.h>
#include "platform/compiler.h"

// What classify_port found, in the order of port_type_names.
struct PortType {
    enum Value BYTE_ENUM {
        Standard = 0,
        StandardBidirectional = 1,
        Enhanced = 2,
        Ps2 = 3,
        Ps2Extended = 4,
    };
};

const uint8_t kLptPositions = 4;

struct LptPort {
    uint8_t number;  // 1 to 4, the position in the BIOS list
    uint16_t base;   // 0: no usable port at this position
    uint8_t type;    // a PortType::Value, meaningful only when base is not 0
};

extern LptPort lpt_ports[kLptPositions];
extern uint8_t lpt_port_count;
extern const char* const port_type_names[5];

void take_port_census();
bool port_reads_back_zero(uint16_t base);
uint8_t classify_port(uint16_t base);
bool bios_reports_enhanced_ports();
bool port_is_bidirectional(uint16_t base);
