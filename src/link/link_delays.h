// The pauses of the adaptor link. They are counted in port-61h reads, whose
// cost is one cycle of the PC's I/O bus on any processor, and in minimal
// pauses, never in clock time.
#pragma once

#include <stdint.h>

// `count` reads of port 61h (kSystemControlPort), their values thrown away:
// reading it has no side effect, so each read is one fixed-length bus cycle.
void delay_reads(uint8_t count);
// `count` minimal pauses (a jump to the next instruction each).
void minimal_pauses(uint8_t count);
