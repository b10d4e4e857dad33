// The pauses of the adaptor link. They are counted in port-61h reads, whose
// cost is one cycle of the PC's I/O bus on any processor, and in minimal
// pauses, never in clock time.
#pragma once

#include <stdint.h>

// Port B of the system control logic: reading it has no side effect, so it
// serves as a fixed-length bus cycle.
const uint16_t kDelayReadPort = 0x61;

// `count` reads of port 61h, their values thrown away.
void delay_reads(uint8_t count);
// `count` minimal pauses (a jump to the next instruction each).
void minimal_pauses(uint8_t count);
