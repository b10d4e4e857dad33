/*
 * Works out an instruction's length from its opcode and, where it has one, its ModRM byte, reading
 * no registers and keeping no state. The opcode's class is settled first, because the reg field of
 * the ModRM byte decides whether two of the opcodes carry an immediate. Prefixes are not counted:
 * the processor steps past them and adds their number itself.
 */
#include "sim/x86/instruction_length.h"

namespace sim::x86 {

namespace {

bool has_modrm(uint8_t op) {
    if (op < 0x40) return (op & 7) < 4;
    if (op >= 0x80 && op <= 0x8F) return true;
    if (op >= 0xD0 && op <= 0xDF) return op != 0xD4 && op != 0xD5 && op != 0xD6 && op != 0xD7;
    switch (op) {
        case 0x62:
        case 0x63:
        case 0x69:
        case 0x6B:
        case 0xC0:
        case 0xC1:
        case 0xC4:
        case 0xC5:
        case 0xC6:
        case 0xC7:
        case 0xF6:
        case 0xF7:
        case 0xFE:
        case 0xFF:
            return true;
        default:
            return false;
    }
}

// Immediate and offset bytes after the ModRM operand (or the opcode).
unsigned immediate_bytes(uint8_t op, uint8_t reg) {
    // The ALU rows repeat every eight opcodes: 04h (AL, imm8) adds one byte, 05h (AX, imm16) two.
    if (op < 0x40) return (op & 7) == 4 ? 1 : (op & 7) == 5 ? 2 : 0;
    if ((op >= 0x70 && op <= 0x7F) || (op >= 0xB0 && op <= 0xB7) || (op >= 0xE0 && op <= 0xE7))
        return 1;
    if ((op >= 0xB8 && op <= 0xBF) || (op >= 0xA0 && op <= 0xA3)) return 2;
    switch (op) {
        case 0x6A:
        case 0x6B:
        case 0x80:
        case 0x82:
        case 0x83:
        case 0xA8:
        case 0xC0:
        case 0xC1:
        case 0xC6:
        case 0xCD:
        case 0xD4:
        case 0xD5:
        case 0xEB:
            return 1;
        case 0x68:
        case 0x69:
        case 0x81:
        case 0xA9:
        case 0xC2:
        case 0xC7:
        case 0xCA:
        case 0xE8:
        case 0xE9:
            return 2;
        case 0xC8:
            return 3;
        case 0x9A:
        case 0xEA:
            return 4;
        // Only TEST (reg 0 and 1) has an immediate here; NOT, NEG, MUL and DIV have none.
        case 0xF6:
            return reg < 2 ? 1 : 0;
        case 0xF7:
            return reg < 2 ? 2 : 0;
        default:
            return 0;
    }
}

}  // namespace

unsigned instruction_length(const uint8_t* code) {
    const uint8_t op = code[0];
    unsigned length = 1;
    uint8_t reg = 0;
    if (has_modrm(op)) {
        const uint8_t modrm = code[1];
        const uint8_t mod = modrm >> 6;
        reg = (modrm >> 3) & 7;
        // Mod 0 with rm 6 is a bare 16-bit address, not [BP]. C7 06 gives 1 + 1 + 2, and its
        // immediate makes 6, the longest result.
        length += 1 + (mod == 1 ? 1 : mod == 2 || (mod == 0 && (modrm & 7) == 6) ? 2 : 0);
    }
    return length + immediate_bytes(op, reg);
}

}  // namespace sim::x86
