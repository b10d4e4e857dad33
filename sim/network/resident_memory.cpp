/*
 * Reads and writes simulated memory by segment and offset, and builds device driver headers on top
 * of that. Writes all end in put_bytes and reads in get_byte, so the address rule lives in those
 * two. link_device_after_nul needs both, because it must read NUL's link before it replaces it.
 */
#include "sim/network/resident_memory.h"
#include "sim/firmware/dos_tables.h"

#include "sim/network/network_interrupts.h"
#include "sim/x86/opcodes.h"

namespace sim {

void put_bytes(Machine& machine, uint16_t segment, uint16_t offset, const void* bytes,
               size_t length) {
    const uint8_t* source = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < length; ++i) {
        // The offset wraps at 16 bits, so a run passing FFFFh continues at 0000h of the same
        // segment.
        const uint16_t at = static_cast<uint16_t>(offset + i);
        machine.memory()[Machine::linear_address(segment, at)] = source[i];
    }
}

void put_word(Machine& machine, uint16_t segment, uint16_t offset, uint16_t value) {
    // Low byte first: 1234h is stored as 34h, 12h.
    const uint8_t bytes[2] = {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)};
    put_bytes(machine, segment, offset, bytes, sizeof bytes);
}

uint8_t get_byte(const Machine& machine, uint16_t segment, uint16_t offset) {
    return machine.memory()[Machine::linear_address(segment, offset)];
}

uint16_t get_word(const Machine& machine, uint16_t segment, uint16_t offset) {
    return static_cast<uint16_t>(
        get_byte(machine, segment, offset) |
        (get_byte(machine, segment, static_cast<uint16_t>(offset + 1)) << 8));
}

void link_device_after_nul(Machine& machine, uint16_t segment, uint16_t attributes,
                           const char (&name)[9]) {
    const FarPointer nul = nul_device_header(machine.config());
    // The new header takes over NUL's link, and NUL points at the new header.
    put_word(machine, segment, kDeviceNext, get_word(machine, nul.segment, nul.offset));
    put_word(machine, segment, kDeviceNext + 2,
             get_word(machine, nul.segment, static_cast<uint16_t>(nul.offset + 2)));
    // NUL's old link is already in the new header; overwriting it any earlier would lose the rest
    // of the chain. The offset is 0 because the header starts its segment.
    put_word(machine, nul.segment, nul.offset, 0x0000);
    put_word(machine, nul.segment, static_cast<uint16_t>(nul.offset + 2), segment);

    put_word(machine, segment, kDeviceAttributes, attributes);
    // Both entry offsets name the byte just behind the header, where the far return is written
    // below, so a call to either comes straight back.
    put_word(machine, segment, kDeviceStrategy, kDeviceHeaderLength);
    put_word(machine, segment, kDeviceInterrupt, kDeviceHeaderLength);
    // The array's ninth element, the string's terminator, is not copied.
    put_bytes(machine, segment, kDeviceName, name, 8);
    const uint8_t far_return = x86::kRetfOpcode;
    put_bytes(machine, segment, kDeviceHeaderLength, &far_return, 1);
}

}  // namespace sim
