// The processor's registers as the real-mode programmer sees them.
//
// The general registers are held 32 bits wide: the 16-bit programs of the
// 8086 family use the low halves, and the 386 and 486 probes of the
// alignment-check flag use the whole of EAX, ECX, EDX and ESP.
#pragma once

#include <cstdint>

namespace sim::x86 {

// General registers in the order of the instruction encoding.
enum Reg16 : uint8_t { kAX, kCX, kDX, kBX, kSP, kBP, kSI, kDI };
// The byte registers in the order of the instruction encoding: the low
// halves of AX..BX, then their high halves.
enum Reg8 : uint8_t { kAL, kCL, kDL, kBL, kAH, kCH, kDH, kBH };
// Segment registers in the order of the instruction encoding (FS and GS
// from the 386 on).
enum SegReg : uint8_t { kES, kCS, kSS, kDS, kFS, kGS };

// FLAGS bits.
constexpr uint32_t kFlagCF = 0x0001;
constexpr uint32_t kFlagPF = 0x0004;
constexpr uint32_t kFlagAF = 0x0010;
constexpr uint32_t kFlagZF = 0x0040;
constexpr uint32_t kFlagSF = 0x0080;
constexpr uint32_t kFlagTF = 0x0100;
constexpr uint32_t kFlagIF = 0x0200;
constexpr uint32_t kFlagDF = 0x0400;
constexpr uint32_t kFlagOF = 0x0800;
constexpr uint32_t kFlagIOPL = 0x3000;
constexpr uint32_t kFlagNT = 0x4000;
constexpr uint32_t kFlagAC = 0x40000;  // alignment check, 486 on
// The arithmetic flags an ALU result sets.
constexpr uint32_t kArithmeticFlags = kFlagCF | kFlagPF | kFlagAF | kFlagZF | kFlagSF | kFlagOF;

struct Registers {
    uint32_t gpr[8] = {};  // EAX ECX EDX EBX ESP EBP ESI EDI
    uint16_t seg[6] = {};  // ES CS SS DS FS GS
    uint16_t ip = 0;
    // FLAGS (EFLAGS on the 386 and later) except IF, which the machine
    // holds: the timer tick it delivers depends on it.
    uint32_t flags = 0;

    uint16_t word(Reg16 reg) const { return static_cast<uint16_t>(gpr[reg]); }
    void set_word(Reg16 reg, uint16_t value) { gpr[reg] = (gpr[reg] & 0xFFFF0000u) | value; }
    // The byte registers (Reg8), numbered as encoded.
    uint8_t byte(unsigned reg) const {
        return static_cast<uint8_t>(reg < 4 ? gpr[reg] : gpr[reg - 4] >> 8);
    }
    void set_byte(unsigned reg, uint8_t value) {
        if (reg < 4) {
            gpr[reg] = (gpr[reg] & 0xFFFFFF00u) | value;
        } else {
            gpr[reg - 4] = (gpr[reg - 4] & 0xFFFF00FFu) | (static_cast<uint32_t>(value) << 8);
        }
    }
};

}  // namespace sim::x86
