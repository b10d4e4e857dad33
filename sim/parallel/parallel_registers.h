// The three registers of a PC parallel port, by offset from the port's base,
// and their bits. Line polarities are given at the connector: a bit marked
// "inverted" reads or drives the opposite of its pin's level.
#pragma once

#include <cstdint>

namespace sim {

constexpr uint16_t kLptDataOffset = 0;     // data latch out, data lines in
constexpr uint16_t kLptStatusOffset = 1;   // status lines in, read only
constexpr uint16_t kLptControlOffset = 2;  // control latch out
constexpr uint16_t kLptRegisterCount = 3;

// Status register: five input lines in bits 3-7.
constexpr uint8_t kLptStatusError = 0x08;     // pin 15, ERROR (low = error)
constexpr uint8_t kLptStatusSelect = 0x10;    // pin 13, SELECT (high = on line)
constexpr uint8_t kLptStatusPaperEnd = 0x20;  // pin 12, PAPER END (high = out of paper)
constexpr uint8_t kLptStatusAck = 0x40;       // pin 10, ACK (low pulse = byte taken)
constexpr uint8_t kLptStatusBusy = 0x80;      // pin 11, BUSY, inverted by the port
constexpr uint8_t kLptStatusLines = 0xF8;
// Bits 0-2 have no line behind them; the port's read buffer leaves them high.
constexpr uint8_t kLptStatusUnwired = 0x07;

// Control register: four output lines, the interrupt enable and, on a
// bi-directional port, the data direction.
constexpr uint8_t kLptControlStrobe = 0x01;    // pin 1, inverted
constexpr uint8_t kLptControlAutoFeed = 0x02;  // pin 14, inverted
constexpr uint8_t kLptControlInit = 0x04;      // pin 16
constexpr uint8_t kLptControlSelectIn = 0x08;  // pin 17, inverted
constexpr uint8_t kLptControlIrqEnable = 0x10;
constexpr uint8_t kLptControlDirection = 0x20;  // 1 = data lines are inputs
// What the control latch holds and gives back; bits 6-7 have no latch and
// read high.
constexpr uint8_t kLptControlLatched = 0x3F;
constexpr uint8_t kLptControlUnlatched = 0xC0;

// The data lines with nothing driving them: the bus pull-ups hold them high.
constexpr uint8_t kLptLinesFloating = 0xFF;
// A peripheral that pulls no data line low.
constexpr uint8_t kLptNoPull = 0xFF;

// The control latch as the BIOS leaves it after its power-on printer
// initialisation: 0Ch (INIT high after its reset pulse, SELECT IN asserted,
// strobe idle, interrupt off, data lines driven). The data latch is the
// description's (LptConfig::power_on_data, 00h from the BIOS).
constexpr uint8_t kLptPowerOnControl = kLptControlInit | kLptControlSelectIn;

}  // namespace sim
