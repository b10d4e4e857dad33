// The parallel port of a PS/2 system board, through the board's setup and
// option registers: the one place that reads or writes them.
#pragma once

#include <stdint.h>

// 1 when the port is in extended (bi-directional) mode, else 0.
uint8_t ps2_extended_mode_on();
void enable_ps2_extended_mode();
void restore_ps2_compatible_mode();
