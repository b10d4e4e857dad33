// The adaptor's 93C46 serial EEPROM (64 words of 16 bits), reached over the
// adaptor's parallel port: data bit 0 is the EEPROM's serial input, data
// bit 1 its chip select, control bit 0 (STROBE) its serial clock and status
// bit 7 (BUSY) its serial output. Every operation runs one Microwire
// instruction on the port in adaptor_link and leaves the data register at
// 00h (chip not selected) and the control register at 1Bh, the rest state
// of the register link.
//
// The operations set the processor's interrupt flag outright; they do not
// save and restore the caller's: READ and EWDS end with interrupts enabled,
// WRITE and EWEN leave them disabled, ERAL leaves the flag alone.
#pragma once

#include <stdint.h>

// READ: clears *value, then shifts the word at `address` (six low bits) out
// of the EEPROM, bit 15 first.
void eeprom_read_word(uint16_t address, uint16_t* value);
// WRITE of `value` at `address`; the caller waits with eeprom_write_wait.
void eeprom_write_word(uint16_t address, uint16_t value);
// EWEN: the EEPROM takes WRITE and ERAL from now on.
void eeprom_write_enable();
// EWDS: the EEPROM ignores WRITE and ERAL from now on.
void eeprom_write_disable();
// ERAL: every word becomes FFFFh; the caller waits with eeprom_write_wait.
void eeprom_erase_all();
// The wait for the EEPROM's self-timed programming cycle after a WRITE or
// ERAL: 500 short delays, and never less than the longest cycle a 93C46
// may take, measured on PIT channel 0.
void eeprom_write_wait();
// Chip select with data bit 0: data register <- 02h.
void eeprom_select();
// Chip not selected: data register <- 00h, the rest state after every
// instruction.
void eeprom_deselect();

// The internal steps, for the write wait and the tests.
// A processor busy loop of 80 passes of five NOPs and LOOP; not calibrated.
void eeprom_short_delay();

// The floor of the write wait: 10 ms, the longest self-timed WRITE or ERAL
// cycle of the 93C46 family, in steps of PIT channel 0. The BIOS runs the
// channel as a square-wave generator, whose count drops by two per input
// clock of 1 193 182 Hz: 10 ms are 11 932 input clocks, 23 864 steps. On a
// channel left in rate-generator mode (one step per clock) the same count
// only waits longer.
const uint16_t kProgrammingCycleFloorCounts = 23864;
// Short delays between two looks at the counter: at most about 5 ms even on
// a 4.77 MHz 8088, well inside the 27 ms in which the count wraps.
const uint8_t kShortDelaysPerCounterLook = 10;
const uint16_t kWriteWaitShortDelays = 500;
