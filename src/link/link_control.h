// The parallel-port lines the adaptor link drives and reads, as register
// values of the PC's parallel port.
//
// Control register, low five bits from bit 0: STROBE (pin 1, inverted at the
// connector), AUTO FEED (pin 14, inverted), INIT (pin 16), SELECT IN (pin 17,
// inverted) and the port's interrupt enable. The adaptor decodes the four
// lines as a small command code; bits 5 to 7 belong to the 8-bit read
// patterns only.
#pragma once

#include <stdint.h>

// Rest state between exchanges; also the end of every data strobe.
const uint8_t kControlRest = 0x1B;
// Data strobe, active phase: the adaptor takes (or presents) the data.
const uint8_t kControlDataStrobe = 0x1A;
// Register select for a write: first phase, then the latch phase.
const uint8_t kControlWriteSelect = 0x1D;
const uint8_t kControlWriteSelectLatch = 0x1C;
// Register select for a read: first phase, then the latch phase.
const uint8_t kControlReadSelect = 0x15;
const uint8_t kControlReadSelectLatch = 0x14;
// Adaptor reset: INIT low with AUTO FEED released, STROBE low then high.
const uint8_t kControlResetLow = 0x18;
const uint8_t kControlResetHigh = 0x19;
// Mode latch strobe (high phase, strobe phase), port interrupt on.
const uint8_t kControlModeStrobeHigh = 0x13;
const uint8_t kControlModeStrobe = 0x12;
// The same strobe with the port interrupt off.
const uint8_t kControlQuietModeStrobeHigh = 0x03;
const uint8_t kControlQuietModeStrobe = 0x02;
// Block write clock, port interrupt off: each change of STROBE moves a byte.
const uint8_t kControlBlockWriteHigh = 0x0F;
const uint8_t kControlBlockWrite = 0x0E;
// The same clock with the port interrupt on: the Type I adaptor's frame
// write runs with it.
const uint8_t kControlFrameWrite = 0x1E;
// Half-byte block read clock: each change of STROBE presents the next half.
const uint8_t kControlNibbleReadHigh = 0x07;
const uint8_t kControlNibbleRead = 0x06;
// End of a block transfer, and the framing of the quiet mode strobe.
const uint8_t kControlBlockEndHigh = 0x0B;
const uint8_t kControlBlockEnd = 0x0A;
// STROBE, the clock of every block transfer.
const uint8_t kControlStrobeBit = 0x01;

// Status register bits that carry data, used exactly as read (BUSY arrives
// already inverted by the port; the PC does not invert it back).
const uint8_t kStatusError = 0x08;     // pin 15
const uint8_t kStatusSelect = 0x10;    // pin 13
const uint8_t kStatusPaperEnd = 0x20;  // pin 12
const uint8_t kStatusBusy = 0x80;      // pin 11

// Half a byte from one status read, ordered BUSY, PAPER END, SELECT, ERROR
// from its bit 3 down.
inline uint8_t status_nibble(uint8_t status) {
    return static_cast<uint8_t>(((status & kStatusBusy) >> 4) |
                                ((status & (kStatusPaperEnd | kStatusSelect | kStatusError)) >> 3));
}

// Link mode 1: the second status read gives the high half, the first the low
// half (t7 t5 t4 t3 s7 s5 s4 s3).
inline uint8_t assemble_mode1_byte(uint8_t first, uint8_t second) {
    return static_cast<uint8_t>((status_nibble(second) << 4) | status_nibble(first));
}

// Link mode 2: the adaptor shifts BUSY of the first half into bit 6 and
// leaves the other three lines of the second half in place
// (t7 s7 t5 t4 t3 s5 s4 s3).
inline uint8_t assemble_mode2_byte(uint8_t first, uint8_t second) {
    return static_cast<uint8_t>(
        (second & (kStatusBusy | kStatusPaperEnd | kStatusSelect | kStatusError)) |
        ((first & kStatusBusy) >> 1) |
        ((first & (kStatusPaperEnd | kStatusSelect | kStatusError)) >> 3));
}
