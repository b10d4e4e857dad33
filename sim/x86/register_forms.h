// The register forms (ModRM mod 3) of the ALU and MOV rows and of INC and
// DEC of a byte, run ahead of
// the general decode: the dispatch table's entries for these rows
// (run_row) try the register form first and call the row for any other.
// A register-to-register instruction needs no address, no memory access
// and none of the decoded ModRM fields, so it runs in a few host
// instructions, without the frame the row's memory forms need.
#pragma once

#include "sim/x86/alu.h"
#include "sim/x86/clock_counts.h"
#include "sim/x86/processor.h"

namespace sim::x86 {

namespace register_forms {

inline uint32_t read(const Registers& regs, unsigned reg, uint8_t) {
    return regs.byte(reg);
}
inline uint32_t read(const Registers& regs, unsigned reg, uint16_t) {
    return regs.word(static_cast<Reg16>(reg));
}
inline void write(Registers& regs, unsigned reg, uint8_t value) {
    regs.set_byte(reg, value);
}
inline void write(Registers& regs, unsigned reg, uint16_t value) {
    regs.set_word(static_cast<Reg16>(reg), value);
}

}  // namespace register_forms

// `to_reg`: the reg field names the destination (the rows 02h, 03h, 8Ah,
// 8Bh), else the r/m field does.
template <typename T>
inline __attribute__((always_inline)) bool Processor::alu_register_form(uint8_t opcode,
                                                                        bool to_reg) {
    const uint8_t modrm = code_byte(0);
    if (modrm < kModrmRegisterForm) return false;
    ++regs_.ip;
    const unsigned reg = (modrm >> 3) & 7;
    const unsigned rm = modrm & 7;
    const unsigned destination = to_reg ? reg : rm;
    const unsigned source = to_reg ? rm : reg;
    const uint8_t alu_op = opcode >> 3;
    const T result =
        alu<T>(alu_op, regs_.flags, static_cast<T>(register_forms::read(regs_, destination, T())),
               static_cast<T>(register_forms::read(regs_, source, T())));
    if (alu_op != kAluCmp) register_forms::write(regs_, destination, result);
    charge(clocks_[kClockAluRegReg]);
    return true;
}

template <typename T>
inline __attribute__((always_inline)) bool Processor::mov_register_form(bool to_reg) {
    const uint8_t modrm = code_byte(0);
    if (modrm < kModrmRegisterForm) return false;
    ++regs_.ip;
    const unsigned reg = (modrm >> 3) & 7;
    const unsigned rm = modrm & 7;
    register_forms::write(regs_, to_reg ? reg : rm,
                          static_cast<T>(register_forms::read(regs_, to_reg ? rm : reg, T())));
    charge(clocks_[kClockMovRegReg]);
    return true;
}

// FEh /0 and /1 with a byte register: INC and DEC (the firmware's entries,
// FE F8 and FE 38, are /7 and a memory form: the row's).
inline __attribute__((always_inline)) bool Processor::inc_dec_register_form() {
    const uint8_t modrm = code_byte(0);
    const unsigned reg = (modrm >> 3) & 7;
    if (modrm < kModrmRegisterForm || reg > 1) return false;
    ++regs_.ip;
    const unsigned rm = modrm & 7;
    const uint8_t value = regs_.byte(rm);
    regs_.set_byte(
        rm, reg == 0 ? alu_inc<uint8_t>(regs_.flags, value) : alu_dec<uint8_t>(regs_.flags, value));
    charge(clocks_[kClockIncDecReg]);
    return true;
}

#define KORVEDIA_X86_REGISTER_FORM_ROW(row, form)                                                 \
    template <>                                                                                   \
    inline void Processor::run_row<&Processor::op_##row>(Processor & processor, uint8_t opcode) { \
        if (!processor.form) processor.op_##row(opcode);                                          \
    }
KORVEDIA_X86_REGISTER_FORM_ROW(alu_rm8_reg8, alu_register_form<uint8_t>(opcode, false))
KORVEDIA_X86_REGISTER_FORM_ROW(alu_rm16_reg16, alu_register_form<uint16_t>(opcode, false))
KORVEDIA_X86_REGISTER_FORM_ROW(alu_reg8_rm8, alu_register_form<uint8_t>(opcode, true))
KORVEDIA_X86_REGISTER_FORM_ROW(alu_reg16_rm16, alu_register_form<uint16_t>(opcode, true))
KORVEDIA_X86_REGISTER_FORM_ROW(mov_rm8_reg8, mov_register_form<uint8_t>(false))
KORVEDIA_X86_REGISTER_FORM_ROW(mov_rm16_reg16, mov_register_form<uint16_t>(false))
KORVEDIA_X86_REGISTER_FORM_ROW(mov_reg8_rm8, mov_register_form<uint8_t>(true))
KORVEDIA_X86_REGISTER_FORM_ROW(mov_reg16_rm16, mov_register_form<uint16_t>(true))
KORVEDIA_X86_REGISTER_FORM_ROW(group_fe, inc_dec_register_form())
#undef KORVEDIA_X86_REGISTER_FORM_ROW

}  // namespace sim::x86
