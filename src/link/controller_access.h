// Operations on the adaptor's controller built on the register exchange:
// remote DMA set-up, the adaptor's mode latch, block transfers into and out
// of the on-board RAM, controller set-up and reading its physical address.
#pragma once

#include <stdint.h>

// Values of the adaptor's mode latch.
const uint8_t kModeByteWide = 0x80;        // 8-bit block reads on
const uint8_t kModeByteNibble = 0x00;      // 8-bit block reads off
const uint8_t kModeByteBlockWrite = 0x40;  // before a link-mode-1 block write

// RSAR0, RSAR1, RBCR0, RBCR1 in that order.
void set_remote_dma(uint16_t address, uint16_t count);
// Strobes `value` into the adaptor's mode latch, as the link mode needs.
void write_mode_byte(uint8_t value);
// The control value of 8-bit block reads (bit 0 clear).
void set_read_pattern(uint8_t value);
// Block transfers, once remote DMA runs (RSAR, RBCR and the remote read or
// write command set): each byte moves with one data-register access and one
// edge of STROBE.
//
// Starts the transfer clock `clock` (STROBE clear): its high phase, its low
// phase, then one delay read.
void start_block_clock(uint8_t clock);
// Puts `value` on the data lines and flips STROBE; returns the clock's new
// value.
uint8_t clock_byte_out(uint8_t clock, uint8_t value);
// Stops the transfer clock and leaves the lines at rest, as the link mode
// does it.
void end_block();
// Clocks `length` bytes from `bytes` into on-board RAM with the frame clock
// of the link mode, from its start to the lines at rest.
void write_frame(const uint8_t* bytes, uint16_t length);

// Writes `count` bytes of `fill` into on-board RAM from `address` and reads
// them back; 0 when every byte compares, 1 at the first that does not.
// Block reads are 8 bits wide while the bi-directionality verdict is 1.
uint8_t fill_and_verify(uint16_t address, uint16_t count, uint8_t fill);
// Resets the adaptor and sets the controller up, started, with the station
// address in PAR0-PAR5; waits nine timer ticks.
void init_controller();
// Reads PAR0-PAR5 into controller_address.
void read_station_address();
