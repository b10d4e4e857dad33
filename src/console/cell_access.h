// Retrace-synchronised access to single cells of video memory, shared by
// every console operation that reads or writes the screen.
#pragma once

#include <stdint.h>

// Steps 1 to 3 of the synchronised access: wait until no retrace is under
// way, disable interrupts, wait for the next retrace to begin. The caller
// touches exactly one cell, then calls end_cell_access.
void begin_cell_access();
// Enables interrupts again at once, so that the BIOS timer tick keeps running.
void end_cell_access();

// One synchronised load of a cell's word (character low, attribute high).
uint16_t load_cell(uint16_t offset);
// One synchronised store of a cell's word.
void store_cell(uint16_t offset, uint16_t word);
