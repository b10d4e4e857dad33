// The adaptor link: which parallel port and which link mode reach the
// adaptor's controller, and the single-register exchange over that port.
//
// The PC reaches the controller only through the port's three registers: the
// data lines carry a register number or a value, four status lines carry half
// a byte back, and four control lines tell the adaptor what the data lines
// mean. Everything above this file reaches a controller register only through
// write_register and read_register.
#pragma once

#include <stdint.h>
#include "platform/compiler.h"
#include "platform/pc.h"

// 1: the paced transfer with an extra select cycle on reads (Type I);
// 2: the fast transfer (Type II).
struct LinkMode {
    enum Value BYTE_ENUM { Mode1 = 1, Mode2 = 2 };
};

// What the three adjustable delay slots of the mode-1 exchange hold: a slow
// machine needs none, a fast one the most.
struct IoDelayLevel {
    enum Value BYTE_ENUM { Long, Medium, Short };
};

typedef void (*RegisterWrite)(uint8_t reg, uint8_t value);
typedef uint8_t (*RegisterRead)(uint8_t reg);

// The four exchange procedures, by link mode. The held operations of
// AdaptorLink point at one write and one read among them.
void write_register_mode1(uint8_t reg, uint8_t value);
uint8_t read_register_mode1(uint8_t reg);
void write_register_mode2(uint8_t reg, uint8_t value);
uint8_t read_register_mode2(uint8_t reg);

const uint8_t kStationAddressBytes = 6;
// The 8-bit block read pattern before any search has chosen one: data lines
// left as outputs, the half-byte read clock's lines.
const uint8_t kInitialReadPattern = 0x06;

// One record for the life of the program; every field holds its start value
// here and again after reset_adaptor_link.
struct AdaptorLink {
    // The port last tried: data register (the port's base), status, control.
    uint16_t data_port;
    uint16_t status_port;
    uint16_t control_port;
    // Base of the port on which the adaptor answered; 0 = no adaptor.
    uint16_t unit_base;
    // Its position in the BIOS list (LPT1 to LPT4); 0 = no adaptor.
    uint8_t unit_port_number;
    LinkMode::Value mode;
    // 1 once a probe got a valid answer; cleared only by a failed re-check.
    uint8_t unit_answered;
    IoDelayLevel::Value io_delay;
    // Held separately: a probe may pair the mode-1 write with the mode-2 read.
    RegisterWrite write_operation;
    RegisterRead read_operation;
    // Control value of 8-bit block reads, bit 0 (the clock) clear.
    uint8_t read_pattern;
    // The address the controller is set up with and the loopback frames carry.
    uint8_t station_address[kStationAddressBytes];
    // The controller's physical address as the Adaptor Data panel shows it.
    uint8_t controller_address[kStationAddressBytes];
};

extern AdaptorLink adaptor_link;

// One write of the link's control port.
inline void write_control(uint8_t value) {
    outb(adaptor_link.control_port, value);
}

// Puts every field of adaptor_link back to its start value.
void reset_adaptor_link();

// A controller register (00h-0Fh of the page selected in its command
// register), through the held operations.
void write_register(uint8_t reg, uint8_t value);
uint8_t read_register(uint8_t reg);

// Stores `mode` and holds that mode's write and read procedures.
void select_link_mode(LinkMode::Value mode);

// Measures how long four delay reads take on PIT channel 0 and sets
// io_delay. Run once at start-up, before the first unit detection; it starts
// the link record afresh, as the first link step of the run.
void calibrate_io_delay();
// The level for a measured count difference `d` of four delay reads.
IoDelayLevel::Value io_delay_level_for(uint16_t d);
// The current count of PIT channel 0, latched and read low byte first.
uint16_t read_pit_counter();
