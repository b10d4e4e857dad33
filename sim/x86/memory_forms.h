// The memory forms of MOV (88h-8Bh) run ahead of the row's general decode,
// as the register forms are (register_forms.h): the address computed in
// line from the code bytes, nothing advanced or charged until the form is
// known to be a plain access. A word at offset FFFFh (which wraps or
// faults), a word in the last byte of the megabyte, a read of the BIOS
// tick count (the busy-wait watch's) and a store that reaches the ROM go
// to the row, which decodes the instruction again from its ModRM byte.
#pragma once

#include "sim/x86/address_forms.h"
#include "sim/x86/clock_counts.h"
#include "sim/x86/processor.h"
#include "sim/x86/register_forms.h"

namespace sim::x86 {

// The memory operand named by `modrm` (mod 0 to 2) of the instruction at
// CS:IP, whose ModRM byte is the next code byte.
inline __attribute__((always_inline)) Processor::MemoryOperand Processor::memory_operand(
    uint8_t modrm) const {
    const unsigned mod = modrm >> 6;
    const unsigned rm = modrm & 7;
    const AddressForm& form = kAddressForms[rm];
    uint8_t length = 1;
    bool stack = form.stack;
    uint16_t offset = 0;
    if (mod == 0 && rm == kDirectAddressRm) {
        offset = code_word(1);
        length = 3;
        stack = false;
    } else {
        if (form.base >= 0) offset = regs_.word(static_cast<Reg16>(form.base));
        if (form.index >= 0)
            offset = static_cast<uint16_t>(offset + regs_.word(static_cast<Reg16>(form.index)));
        if (mod == 1) {
            offset = static_cast<uint16_t>(offset + static_cast<int8_t>(code_byte(1)));
            length = 2;
        } else if (mod == 2) {
            offset = static_cast<uint16_t>(offset + code_word(1));
            length = 3;
        }
    }
    const uint16_t segment =
        segment_override_ >= 0 ? regs_.seg[segment_override_] : regs_.seg[stack ? kSS : kDS];
    return MemoryOperand{linear(segment, offset), segment, offset, length};
}

// `to_reg`: a load (8Ah, 8Bh), else a store (88h, 89h).
template <typename T>
inline __attribute__((always_inline)) bool Processor::mov_memory_form(bool to_reg) {
    const bool word = sizeof(T) == 2;
    const uint8_t modrm = code_byte(0);
    const MemoryOperand operand = memory_operand(modrm);
    const uint32_t address = operand.address;
    if (word && (operand.offset == 0xFFFF || address == kMegabyte - 1)) return false;
    const unsigned reg = (modrm >> 3) & 7;
    if (to_reg) {
        if (address - kTickArea < kTickAreaBytes) return false;
        const uint32_t value = word ? mem_[address] | (mem_[address + 1] << 8) : mem_[address];
        register_forms::write(regs_, reg, static_cast<T>(value));
        charge(clocks_[kClockLoad]);
    } else {
        if (address + sizeof(T) > rom_start_) return false;
        const uint32_t value = register_forms::read(regs_, reg, T());
        mem_[address] = static_cast<uint8_t>(value);
        if (word) mem_[address + 1] = static_cast<uint8_t>(value >> 8);
        charge(clocks_[kClockStore]);
    }
    regs_.ip = static_cast<uint16_t>(regs_.ip + operand.length);
    charge(address_clocks_[modrm]);
    if (word) charge_word_transfer(operand.offset);
    return true;
}

}  // namespace sim::x86
