// The five Microwire instructions, bit for bit and write for write.
#include "eeprom/serial_eeprom.h"

#include "link/adaptor_link.h"
#include "link/link_control.h"
#include "platform/pc.h"

namespace {

// Data register: bit 1 is chip select, bit 0 the serial data into the chip;
// bits 2 to 7 stay 0.
const uint8_t kDataDeselected = 0x00;
const uint8_t kDataSelected = 0x02;  // chip select, data bit 0
const uint8_t kDataBitOne = 0x01;

// Control register: SELECT IN, INIT and AUTO FEED released, the port's
// interrupt enable kept on; STROBE alone toggles and is the serial clock.
const uint8_t kControlClockFirst = 0x10;
const uint8_t kControlClockSecond = 0x11;

// Writes of one clock phase: the repeated writes of the same value are what
// give the EEPROM its set-up and hold times.
const uint8_t kClockPhaseWrites = 5;
const uint8_t kReadClockPhaseWrites = 3;
const uint8_t kEndControlWrites = 2;
const uint8_t kShortDelayPasses = 80;
const uint8_t kWordBits = 16;
const uint8_t kAddressBits = 6;

// Start bit and opcode of each instruction, and the address field of those
// that carry no address.
const uint8_t kReadOpcode = 0x06;     // 1 10
const uint8_t kWriteOpcode = 0x05;    // 1 01
const uint8_t kControlOpcode = 0x04;  // 1 00, the address field says which
const uint8_t kOpcodeBits = 3;
const uint8_t kEwenField = 0x3F;  // 11 and four don't-care bits sent as 1
const uint8_t kEwdsField = 0x00;  // 00 and four don't-care bits sent as 0
const uint8_t kEralField = 0x2F;  // 10 and four don't-care bits sent as 1

void write_data(uint8_t value) {
    outb(adaptor_link.data_port, value);
}

void write_control_times(uint8_t value, uint8_t times) {
    for (uint8_t i = 0; i < times; ++i) outb(adaptor_link.control_port, value);
}

void eeprom_clock() {
    write_control_times(kControlClockFirst, kClockPhaseWrites);
    write_control_times(kControlClockSecond, kClockPhaseWrites);
}

void eeprom_send_bit(uint8_t bit) {
    write_data(static_cast<uint8_t>(kDataSelected + bit));
    eeprom_short_delay();
    eeprom_clock();
}

// The `count` low bits of `bits`, the most significant first.
void eeprom_send_bits(uint16_t bits, uint8_t count) {
    while (count > 0) {
        --count;
        eeprom_send_bit(static_cast<uint8_t>((bits >> count) & kDataBitOne));
    }
}

// Chip select low, which starts the programming cycle of a WRITE or ERAL,
// then the control lines back to the register link's rest state.
void eeprom_end_instruction() {
    write_data(kDataDeselected);
    delay_reads(1);
    write_control_times(kControlDataStrobe, kEndControlWrites);
    delay_reads(1);
    write_control_times(kControlRest, kEndControlWrites);
}

// The sixteen data bits of a READ; the clock phases are shorter than those
// of the bits sent, and the ending writes each rest value once.
uint16_t eeprom_shift_in_word() {
    write_data(kDataSelected);
    uint16_t value = 0;
    for (uint8_t i = 0; i < kWordBits; ++i) {
        write_control_times(kControlClockFirst, kReadClockPhaseWrites);
        write_control_times(kControlClockSecond, kReadClockPhaseWrites);
        const uint8_t bit = (inb(adaptor_link.status_port) & kStatusBusy) != 0 ? 1 : 0;
        value = static_cast<uint16_t>(value * 2 + bit);
    }
    write_data(kDataDeselected);
    delay_reads(1);
    write_control_times(kControlDataStrobe, 1);
    delay_reads(1);
    write_control_times(kControlRest, 1);
    return value;
}

// The instructions without an address: chip selected before the opening
// clock, which the EEPROM takes as a leading zero before the start bit.
void eeprom_control_instruction(uint8_t field) {
    write_data(kDataSelected);
    eeprom_clock();
    eeprom_send_bits(kControlOpcode, kOpcodeBits);
    eeprom_send_bits(field, kAddressBits);
    eeprom_end_instruction();
}

}  // namespace

void eeprom_short_delay() {
    nop_loop(kShortDelayPasses);
}

void eeprom_select() {
    write_data(kDataSelected);
}

void eeprom_deselect() {
    write_data(kDataDeselected);
}

// The opening clock of READ and WRITE runs with whatever the data register
// holds; after another EEPROM instruction that is 00h, chip not selected.
void eeprom_read_word(uint16_t address, uint16_t* value) {
    *value = 0;
    interrupts_off();
    eeprom_clock();
    eeprom_send_bits(kReadOpcode, kOpcodeBits);
    eeprom_send_bits(address, kAddressBits);
    *value = eeprom_shift_in_word();
    interrupts_on();
}

void eeprom_write_word(uint16_t address, uint16_t value) {
    interrupts_off();
    eeprom_clock();
    eeprom_send_bits(kWriteOpcode, kOpcodeBits);
    eeprom_send_bits(address, kAddressBits);
    eeprom_send_bits(value, kWordBits);
    eeprom_end_instruction();
}

void eeprom_write_enable() {
    interrupts_off();
    eeprom_control_instruction(kEwenField);
}

void eeprom_write_disable() {
    interrupts_off();
    eeprom_control_instruction(kEwdsField);
    interrupts_on();
}

void eeprom_erase_all() {
    eeprom_control_instruction(kEralField);
}
