// The arithmetic and logic unit: results and the flags they set, for 8-,
// 16- and 32-bit operands (T = uint8_t, uint16_t, uint32_t).
#pragma once

#include <cstdint>

#include "sim/x86/registers.h"

namespace sim::x86 {

// The eight operations of the ALU opcode rows (00h-3Dh, group 80h-83h), in
// the order of the instruction encoding.
enum AluOp : uint8_t { kAluAdd, kAluOr, kAluAdc, kAluSbb, kAluAnd, kAluSub, kAluXor, kAluCmp };
// The shift group (C0h, C1h, D0h-D3h) in the order of the encoding; 6 is SAL
// (undocumented, as SHL) from the 80186 on, SETMO on the 8086 and 8088.
enum ShiftOp : uint8_t {
    kShiftRol,
    kShiftRor,
    kShiftRcl,
    kShiftRcr,
    kShiftShl,
    kShiftShr,
    kShiftSal,
    kShiftSar
};

// Operand width in bits (a function, not a variable template: cppcheck reads
// `kBits<T> - 1` as two comparisons).
template <typename T>
constexpr unsigned bits_of() {
    return sizeof(T) * 8;
}
template <typename T>
constexpr T kSignBit = static_cast<T>(1u << (bits_of<T>() - 1));

// The flags are assembled from bits of the result and the operands, without
// a branch or a conditional move each: the host's arithmetic puts the carry
// at bit 0 (CF) of the carry-out word, the nibble carry at bit 4 (AF) of
// a ^ b ^ result, and the sign at the operand's top bit.
template <typename T>
inline uint32_t sign_zero_parity(T value) {
    const uint32_t v = value;
    return static_cast<uint32_t>(__builtin_parity(v & 0xFF) ^ 1) * kFlagPF |
           static_cast<uint32_t>(v == 0) * kFlagZF | ((v >> (bits_of<T>() - 8)) & kFlagSF);
}

// OF from the top bit of `sign_word` (the operands' and result's signs
// combined as the operation needs).
template <typename T>
inline uint32_t overflow_flag(uint32_t sign_word) {
    return ((sign_word >> (bits_of<T>() - 1)) & 1) * kFlagOF;
}

template <typename T>
inline T alu_add(uint32_t& flags, T a, T b, uint32_t carry_in) {
    const uint64_t wide = static_cast<uint64_t>(a) + b + carry_in;
    const T result = static_cast<T>(wide);
    const uint32_t f = sign_zero_parity(result) |
                       (static_cast<uint32_t>(wide >> bits_of<T>()) & kFlagCF) |
                       ((a ^ b ^ result) & kFlagAF) |
                       overflow_flag<T>(static_cast<uint32_t>((a ^ result) & (b ^ result)));
    flags = (flags & ~kArithmeticFlags) | f;
    return result;
}

template <typename T>
inline T alu_sub(uint32_t& flags, T a, T b, uint32_t borrow_in) {
    const uint64_t wide = static_cast<uint64_t>(a) - b - borrow_in;
    const T result = static_cast<T>(wide);
    const uint32_t f = sign_zero_parity(result) |
                       (static_cast<uint32_t>(wide >> bits_of<T>()) & kFlagCF) |
                       ((a ^ b ^ result) & kFlagAF) |
                       overflow_flag<T>(static_cast<uint32_t>((a ^ b) & (a ^ result)));
    flags = (flags & ~kArithmeticFlags) | f;
    return result;
}

template <typename T>
inline T alu_logic(uint32_t& flags, T result) {
    flags = (flags & ~kArithmeticFlags) | sign_zero_parity(result);
    return result;
}

// One of the eight ALU operations; CMP returns `a` unchanged (the caller
// does not store it). Inlined into each opcode's case, where the compiler
// can often see the operation.
template <typename T>
inline __attribute__((always_inline)) T alu(uint8_t op, uint32_t& flags, T a, T b) {
    switch (op) {
        case kAluAdd:
            return alu_add<T>(flags, a, b, 0);
        case kAluOr:
            return alu_logic<T>(flags, static_cast<T>(a | b));
        case kAluAdc:
            return alu_add<T>(flags, a, b, flags & kFlagCF);
        case kAluSbb:
            return alu_sub<T>(flags, a, b, flags & kFlagCF);
        case kAluAnd:
            return alu_logic<T>(flags, static_cast<T>(a & b));
        case kAluSub:
            return alu_sub<T>(flags, a, b, 0);
        case kAluXor:
            return alu_logic<T>(flags, static_cast<T>(a ^ b));
        default:
            alu_sub<T>(flags, a, b, 0);
            return a;
    }
}

// INC and DEC leave the carry flag alone.
template <typename T>
inline T alu_inc(uint32_t& flags, T a) {
    const uint32_t carry = flags & kFlagCF;
    const T result = alu_add<T>(flags, a, 1, 0);
    flags = (flags & ~kFlagCF) | carry;
    return result;
}

template <typename T>
inline T alu_dec(uint32_t& flags, T a) {
    const uint32_t carry = flags & kFlagCF;
    const T result = alu_sub<T>(flags, a, 1, 0);
    flags = (flags & ~kFlagCF) | carry;
    return result;
}

// A shift or rotate by `count` (already reduced as the processor class
// does); a count of 0 changes nothing, flags included. Bit by bit, as the
// 8086's microcode does, so that counts past the operand width give what
// the 8086 gives.
template <typename T>
inline T alu_shift(uint8_t op, uint32_t& flags, T value, unsigned count) {
    if (count == 0) return value;
    uint32_t cf = flags & kFlagCF;
    uint32_t of = 0;
    constexpr unsigned top = bits_of<T>() - 1;
    for (unsigned i = 0; i < count; ++i) {
        const uint32_t msb = (value >> top) & 1;
        const uint32_t lsb = value & 1;
        switch (op) {
            case kShiftRol:
                value = static_cast<T>((value << 1) | msb);
                cf = msb;
                of = ((value >> top) & 1) ^ cf;
                break;
            case kShiftRor:
                value = static_cast<T>((value >> 1) | (static_cast<T>(lsb) << top));
                cf = lsb;
                of = ((value >> top) ^ (value >> (top - 1))) & 1;
                break;
            case kShiftRcl:
                value = static_cast<T>((value << 1) | cf);
                cf = msb;
                of = ((value >> top) & 1) ^ cf;
                break;
            case kShiftRcr:
                of = msb ^ cf;
                value = static_cast<T>((value >> 1) | (static_cast<T>(cf) << top));
                cf = lsb;
                break;
            case kShiftShl:
            case kShiftSal:
                value = static_cast<T>(value << 1);
                cf = msb;
                of = ((value >> top) & 1) ^ cf;
                break;
            case kShiftShr:
                value = static_cast<T>(value >> 1);
                cf = lsb;
                of = msb;
                break;
            default:  // SAR
                value = static_cast<T>((value >> 1) | (value & kSignBit<T>));
                cf = lsb;
                of = 0;
                break;
        }
    }
    uint32_t keep = ~(kFlagCF | kFlagOF);
    uint32_t set = (cf ? kFlagCF : 0) | (of ? kFlagOF : 0);
    if (op >= kShiftShl) {
        keep &= ~(kFlagSF | kFlagZF | kFlagPF | kFlagAF);
        set |= sign_zero_parity(value);
    }
    flags = (flags & keep) | set;
    return value;
}

}  // namespace sim::x86
