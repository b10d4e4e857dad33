// INT 16h, the keyboard BIOS. An enhanced BIOS stores every key as the
// 101/102-key keyboard makes it and serves two sets of functions: 10h-12h
// return keys as stored, 00h-02h return what the 84-key BIOS would have and
// skip keys it did not have. A standard BIOS knows only 00h-02h (and 05h).
//
// AH=01h/11h answer with the zero flag on a real BIOS. The register record
// has no zero flag, so the model reports "no key" as carry set and AX = 0,
// and a waiting key as carry clear with the key in AX.
#include <string>

#include "sim/devices/bios_data_area.h"
#include "sim/devices/keyboard_buffer.h"
#include "sim/firmware/bios_keyboard.h"
#include "sim/firmware/services.h"

namespace sim {

namespace {

constexpr uint8_t kBufferFull = 0x01;
constexpr uint16_t kBdaKeyboardFlags2 = 0x18;

// The key at the head in the form `standard` asks for; keys the standard
// functions cannot return are taken out of the buffer on the way.
bool head_key(Machine& machine, bool standard, uint16_t& key) {
    uint16_t stored = 0;
    while (keyboard_ring_peek(machine.memory(), stored)) {
        if (!standard || !enhanced_keyboard(machine)) {
            key = stored;
            return true;
        }
        if (standard_key_form(stored, key)) return true;
        keyboard_ring_drop(machine.memory());
    }
    return false;
}

bool read_key(Machine& machine, CpuRegisters& regs, bool standard, const char* service) {
    uint16_t key = 0;
    for (;;) {
        if (!bios_key_available(machine, true, service)) return false;
        if (head_key(machine, standard, key)) break;
    }
    keyboard_ring_drop(machine.memory());
    regs.ax = key;
    return true;
}

void check_key(Machine& machine, CpuRegisters& regs, bool standard) {
    uint16_t key = 0;
    bool found = head_key(machine, standard, key);
    if (!found && bios_key_available(machine, false, "INT 16h check"))
        found = head_key(machine, standard, key);
    regs.ax = found ? key : 0;
    regs.carry = !found;
}

}  // namespace

bool enhanced_keyboard(const Machine& machine) {
    return machine.config().pc.keyboard == KeyboardKind::Enhanced;
}

bool type_key(Machine& machine, KeyStroke key) {
    uint16_t word = static_cast<uint16_t>((key.scan << 8) | key.character);
    if (!enhanced_keyboard(machine)) {
        uint16_t standard = 0;
        // The 84-key keyboard has no such key: nothing reaches the buffer.
        if (!standard_key_form(word, standard)) return true;
        word = standard;
    }
    return keyboard_ring_put(machine.memory(), word);
}

bool keyboard_buffer_empty(const Machine& machine) {
    return keyboard_ring_empty(machine.memory());
}

bool bios_key_available(Machine& machine, bool blocking, const char* service) {
    if (!keyboard_buffer_empty(machine)) return true;
    if (!blocking) {
        if (machine.key_feeder() != nullptr) machine.key_feeder()->on_key_poll(machine, false);
        return !keyboard_buffer_empty(machine);
    }
    // The BIOS waits with interrupts enabled and restores the caller's flag
    // on return.
    const bool saved = machine.interrupt_flag().enabled();
    machine.interrupt_flag().set_in_firmware(true);
    while (keyboard_buffer_empty(machine)) {
        KeyFeeder* feeder = machine.key_feeder();
        if (feeder == nullptr) {
            machine.record_fault(FaultKind::KeyboardStarved,
                                 std::string(service) + " waits for a key and no keys are fed");
            break;
        }
        const uint64_t before = machine.now_ps();
        feeder->on_key_poll(machine, true);
        if (keyboard_buffer_empty(machine) && machine.now_ps() == before) {
            machine.record_fault(FaultKind::KeyboardStarved,
                                 std::string(service) + " waits for a key and the feeder has none");
            break;
        }
    }
    machine.interrupt_flag().set_in_firmware(saved);
    return !keyboard_buffer_empty(machine);
}

bool bios_keyboard_service(Machine& machine, DosProcess& /*dos*/, CpuRegisters& regs) {
    const uint8_t function = reg_high(regs.ax);
    const bool enhanced = enhanced_keyboard(machine);
    uint8_t* bda = machine.memory() + (static_cast<uint32_t>(kBdaSegment) << 4);
    switch (function) {
        case 0x00:
            return read_key(machine, regs, true, "INT 16h AH=00h");
        case 0x01:
            check_key(machine, regs, true);
            return true;
        case 0x02:
            set_reg_low(regs.ax, bda[kBdaKeyboardFlags]);
            return true;
        case 0x03:  // typematic rate: accepted, nothing to model
            return true;
        case 0x05:  // store CH scan, CL character: AL = 0 stored, 1 buffer full
            set_reg_low(regs.ax, keyboard_ring_put(machine.memory(), regs.cx) ? 0 : kBufferFull);
            return true;
        case 0x10:
        case 0x11:
        case 0x12:
            // An 84-key BIOS does not know these and returns at once.
            if (!enhanced) return true;
            if (function == 0x10) return read_key(machine, regs, false, "INT 16h AH=10h");
            if (function == 0x11) {
                check_key(machine, regs, false);
            } else {
                regs.ax =
                    static_cast<uint16_t>((bda[kBdaKeyboardFlags2] << 8) | bda[kBdaKeyboardFlags]);
            }
            return true;
        default:
            return unhandled_function(machine, kKeyboardInterrupt, regs);
    }
}

}  // namespace sim
