// The IBM PS/2 system board's setup register (port 94h) and its option
// register for the built-in devices (port 102h, POS byte 2 of the system
// board), and the model bytes of the machines that have them.
#pragma once

#include <cstdint>

namespace sim {

constexpr uint16_t kPs2SetupPort = 0x94;
constexpr uint16_t kPs2OptionPort = 0x102;

// Setup register: a bit at 0 puts that part of the board into setup, which
// opens its option registers at 100h-107h.
constexpr uint8_t kPs2SetupSystemBoardOff = 0x80;  // bit 7 = 0: system board in setup
constexpr uint8_t kPs2SetupVideoOff = 0x20;        // bit 5 = 0: video subsystem in setup
// Nothing in setup, as the POST leaves the board.
constexpr uint8_t kPs2SetupIdle = 0xFF;

// Option register (102h).
constexpr uint8_t kPs2OptionBoardEnable = 0x01;     // system board devices on
constexpr uint8_t kPs2OptionDisketteEnable = 0x02;  // diskette controller on
constexpr uint8_t kPs2OptionSerialEnable = 0x04;    // serial port on
constexpr uint8_t kPs2OptionSerialPrimary = 0x08;   // serial port at 3F8h (COM1), else 2F8h
constexpr uint8_t kPs2OptionParallelEnable = 0x10;  // parallel port on
// Bits 5-6: where the parallel port answers.
constexpr uint8_t kPs2OptionParallelSelect = 0x60;
constexpr uint8_t kPs2OptionParallelAt3BC = 0x00;
constexpr uint8_t kPs2OptionParallelAt378 = 0x20;
constexpr uint8_t kPs2OptionParallelAt278 = 0x40;
constexpr uint8_t kPs2OptionParallelReserved = 0x60;
// Bit 7: 1 = compatible mode (the port only drives its data lines, as the
// original printer adapter); 0 = extended mode (control bit 5 turns the data
// lines to inputs).
constexpr uint8_t kPs2OptionCompatible = 0x80;

// What a read of an option register gives while the board is not in setup:
// nothing answers and the bus floats.
constexpr uint8_t kPs2BusFloating = 0xFF;

// PS/2 model bytes (INT 15h AH=C0h): model FCh with submodel 04h (Models 50
// and 60), 05h (Model 80-041) or 09h (Model 30-286), and every model F8h.
constexpr uint8_t kPs2ModelAt = 0xFC;
constexpr uint8_t kPs2Model80 = 0xF8;
constexpr uint8_t kPs2SubmodelModel50 = 0x04;
constexpr uint8_t kPs2SubmodelModel80 = 0x05;
constexpr uint8_t kPs2SubmodelModel30 = 0x09;

// True for the model bytes of a PS/2, whose system board carries these
// registers.
bool is_ps2_model(uint8_t model_byte, uint8_t submodel_byte);

}  // namespace sim
