// The rows and groups of the one-byte opcode map, as the decoder runs them:
// each is one function of the processor, op_<name> (decode.cpp), and each
// class's dispatch table gives every opcode the number of its row (the
// class's undefined opcodes and the 8086's aliases are decided there).
#pragma once

#include <cstdint>

namespace sim::x86 {

// The list takes a macro as its argument and applies it to every row name, so whatever is built
// from it holds the same rows in the same order. It puts no separator between rows: the macro
// passed in supplies its own comma or semicolon. Each line but the last must end in a backslash,
// and a // comment among them would swallow the rows below it. Names such as int3, in and std work
// because they are meant to be pasted onto a prefix. The prefix row's function, op_prefix, is also
// named directly in processor.cpp, which compares dispatch entries with it to recognise prefix
// bytes.
#define KORVEDIA_X86_OPCODE_ROWS(ROW) \
    ROW(undefined)                    \
    ROW(not_modelled)                 \
    ROW(pop_cs)                       \
    ROW(two_byte)                     \
    ROW(alu_rm8_reg8)                 \
    ROW(alu_rm16_reg16)               \
    ROW(alu_reg8_rm8)                 \
    ROW(alu_reg16_rm16)               \
    ROW(alu_al_imm8)                  \
    ROW(alu_ax_imm16)                 \
    ROW(push_segment)                 \
    ROW(pop_segment)                  \
    ROW(daa_das)                      \
    ROW(aaa_aas)                      \
    ROW(inc_reg16)                    \
    ROW(dec_reg16)                    \
    ROW(push_reg16)                   \
    ROW(push_sp)                      \
    ROW(pop_reg16)                    \
    ROW(pusha)                        \
    ROW(popa)                         \
    ROW(bound)                        \
    ROW(operand_size)                 \
    ROW(push_imm16)                   \
    ROW(push_imm8)                    \
    ROW(imul_imm)                     \
    ROW(jcc)                          \
    ROW(group1_rm8_imm8)              \
    ROW(group1_rm16_imm)              \
    ROW(test_rm8_reg8)                \
    ROW(test_rm16_reg16)              \
    ROW(xchg_rm8_reg8)                \
    ROW(xchg_rm16_reg16)              \
    ROW(mov_rm8_reg8)                 \
    ROW(mov_rm16_reg16)               \
    ROW(mov_reg8_rm8)                 \
    ROW(mov_reg16_rm16)               \
    ROW(mov_rm16_segment)             \
    ROW(lea)                          \
    ROW(mov_segment_rm16)             \
    ROW(pop_rm16)                     \
    ROW(nop)                          \
    ROW(xchg_ax_reg16)                \
    ROW(cbw)                          \
    ROW(cwd)                          \
    ROW(call_far)                     \
    ROW(pushf)                        \
    ROW(popf)                         \
    ROW(sahf)                         \
    ROW(lahf)                         \
    ROW(mov_accumulator_offset)       \
    ROW(test_al_imm8)                 \
    ROW(test_ax_imm16)                \
    ROW(mov_reg8_imm8)                \
    ROW(mov_reg16_imm16)              \
    ROW(shift_imm8)                   \
    ROW(ret_near_imm16)               \
    ROW(ret_near)                     \
    ROW(load_far_pointer)             \
    ROW(mov_rm8_imm8)                 \
    ROW(mov_rm16_imm16)               \
    ROW(enter)                        \
    ROW(leave)                        \
    ROW(ret_far_imm16)                \
    ROW(ret_far)                      \
    ROW(int3)                         \
    ROW(int_imm8)                     \
    ROW(into)                         \
    ROW(iret)                         \
    ROW(shift_one)                    \
    ROW(shift_cl)                     \
    ROW(aam)                          \
    ROW(aad)                          \
    ROW(salc)                         \
    ROW(xlat)                         \
    ROW(escape)                       \
    ROW(loop)                         \
    ROW(jcxz)                         \
    ROW(in)                           \
    ROW(out)                          \
    ROW(call_near)                    \
    ROW(jmp_near)                     \
    ROW(jmp_far)                      \
    ROW(jmp_short)                    \
    ROW(hlt)                          \
    ROW(cmc)                          \
    ROW(clc)                          \
    ROW(stc)                          \
    ROW(cli)                          \
    ROW(sti)                          \
    ROW(cld)                          \
    ROW(std)                          \
    ROW(group_f6)                     \
    ROW(group_fe)                     \
    ROW(group_ff)                     \
    ROW(icebp)                        \
    ROW(string)                       \
    ROW(prefix)

// Numbers follow the order of the list from 0: kRow_undefined is 0, kRow_not_modelled 1,
// kRow_pop_cs 2. Adding or moving a row shifts those after it, so code should use the kRow_ names
// and not the numbers. The uint8_t base keeps a table entry to one byte and leaves room for 256
// rows.
enum OpcodeRow : uint8_t {
// Pastes the name onto kRow_ and ends it with the comma that separates the enumerators; the one
// left after the last row is allowed in an enum. The macro is undefined again below, so it does
// not leak into files that include this header.
#define KORVEDIA_X86_ROW_NUMBER(name) kRow_##name,
    // ROW(lea), for example, becomes kRow_lea followed by a comma.
    KORVEDIA_X86_OPCODE_ROWS(KORVEDIA_X86_ROW_NUMBER)
#undef KORVEDIA_X86_ROW_NUMBER
};

}  // namespace sim::x86
