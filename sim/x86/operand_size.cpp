// The 386's operand-size prefix (66h) in real mode: the 32-bit forms of
// the moves, ALU operations, pushes and pops, shifts and PUSHFD/POPFD, which
// the alignment-check probe of the 386 and 486 uses. Memory operands and
// the rest of the 32-bit map are not modelled.
#include "sim/x86/alu.h"
#include "sim/x86/clock_counts.h"
#include "sim/x86/processor.h"

namespace sim::x86 {

namespace {
// The register fields of 32-bit operands address the whole registers.
// cppcheck-suppress constParameter ; the register is written through the reference returned
uint32_t& reg32(Registers& regs, uint8_t number) {
    // The mask keeps the index within the eight general registers, and the reference lets the
    // caller read and write the register in place.
    return regs.gpr[number & 7];
}
}  // namespace

// Fetches the opcode that follows the prefix, then tries the two regular ALU patterns before the
// switch. A case that finds a memory operand breaks out and ends in unknown_opcode() like an
// opcode with no case, with the ModRM byte already consumed but no register changed here and no
// clocks charged.
void Processor::execute_operand_size() {
    uint32_t& f = regs_.flags;
    const uint8_t op = fetch8();
    // The high half goes first because the stack grows downward: the low half then lies at the
    // lower address, as a little-endian doubleword needs.
    auto push32 = [this](uint32_t value) {
        push16(static_cast<uint16_t>(value >> 16));
        push16(static_cast<uint16_t>(value));
    };
    // Mirrors push32. The low half is popped in its own statement because C++ does not fix the
    // order in which the operands of | are evaluated.
    auto pop32 = [this]() {
        const uint32_t low = pop16();
        return low | (static_cast<uint32_t>(pop16()) << 16);
    };
    // These opcodes have the form 00ooo101, so op >> 3 is the operation number: 2Dh gives 5 (SUB),
    // 3Dh gives 7 (CMP).
    if (op < 0x40 && (op & 7) == 5) {  // ALU EAX, imm32
        // The low word comes first in the instruction stream: words 5678h then 1234h make
        // 12345678h.
        const uint32_t low = fetch16();
        const uint32_t imm = low | (static_cast<uint32_t>(fetch16()) << 16);
        const uint8_t alu_op = op >> 3;
        const uint32_t r = alu<uint32_t>(alu_op, f, regs_.gpr[kAX], imm);
        // CMP sets flags only, so its result is dropped.
        if (alu_op != kAluCmp) regs_.gpr[kAX] = r;
        charge(clocks_[kClockAluRegImm]);
        return;
    }
    // Low bits 1 make the r/m register the destination and 3 the reg register: 01h adds reg to
    // r/m, 03h adds r/m to reg.
    if (op < 0x40 && ((op & 7) == 1 || (op & 7) == 3)) {  // ALU between registers
        decode_modrm();
        if (mod_ != 3) {
            unknown_opcode();
            return;
        }
        const uint8_t alu_op = op >> 3;
        uint32_t& destination = reg32(regs_, (op & 7) == 1 ? rm_ : reg_);
        const uint32_t source = reg32(regs_, (op & 7) == 1 ? reg_ : rm_);
        const uint32_t r = alu<uint32_t>(alu_op, f, destination, source);
        if (alu_op != kAluCmp) destination = r;
        charge(clocks_[kClockAluRegReg]);
        return;
    }
    switch (op) {
        case 0x40:
        case 0x41:
        case 0x42:
        case 0x43:
        case 0x44:
        case 0x45:
        case 0x46:
        case 0x47:
            regs_.gpr[op & 7] = alu_inc<uint32_t>(f, regs_.gpr[op & 7]);
            charge(clocks_[kClockIncDecReg]);
            return;
        case 0x48:
        case 0x49:
        case 0x4A:
        case 0x4B:
        case 0x4C:
        case 0x4D:
        case 0x4E:
        case 0x4F:
            regs_.gpr[op & 7] = alu_dec<uint32_t>(f, regs_.gpr[op & 7]);
            charge(clocks_[kClockIncDecReg]);
            return;
        case 0x50:
        case 0x51:
        case 0x52:
        case 0x53:
        case 0x54:
        case 0x55:
        case 0x56:
        case 0x57:
            push32(regs_.gpr[op & 7]);  // PUSH ESP: the value before the push
            charge(clocks_[kClockPush]);
            return;
        case 0x58:
        case 0x59:
        case 0x5A:
        case 0x5B:
        case 0x5C:
        case 0x5D:
        case 0x5E:
        case 0x5F: {
            // The pop finishes before the register is written, so POP ESP (5Ch) ends with the
            // value popped, not the advanced stack pointer.
            const uint32_t value = pop32();
            regs_.gpr[op & 7] = value;
            charge(clocks_[kClockPop]);
            return;
        }
        case 0x81:
        case 0x83: {
            decode_modrm();
            if (mod_ != 3) break;
            uint32_t imm = 0;
            if (op == 0x81) {
                const uint32_t low = fetch16();
                imm = low | (static_cast<uint32_t>(fetch16()) << 16);
            } else {
                // The byte is sign-extended through the signed types: FEh becomes FFFFFFFEh, while
                // 7Fh stays 0000007Fh.
                imm = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(fetch8())));
            }
            // For this group the reg field selects the operation and names no register.
            const uint32_t r = alu<uint32_t>(reg_, f, regs_.gpr[rm_], imm);
            if (reg_ != kAluCmp) regs_.gpr[rm_] = r;
            charge(clocks_[kClockAluRegImm]);
            return;
        }
        case 0x89:
        case 0x8B:
            decode_modrm();
            if (mod_ != 3) break;
            if (op == 0x89) {
                regs_.gpr[rm_] = regs_.gpr[reg_];
            } else {
                regs_.gpr[reg_] = regs_.gpr[rm_];
            }
            charge(clocks_[kClockMovRegReg]);
            return;
        case 0x9C:  // PUSHFD: VM and RF read as 0 here
            push32(flags());
            charge(clocks_[kClockPushf]);
            return;
        case 0x9D:
            // The full doubleword matters to the alignment-check probe, since AC is bit 18, beyond
            // the reach of a 16-bit POPF.
            set_flags(pop32());
            charge(clocks_[kClockPopf]);
            return;
        case 0xB8:
        case 0xB9:
        case 0xBA:
        case 0xBB:
        case 0xBC:
        case 0xBD:
        case 0xBE:
        case 0xBF: {
            const uint32_t low = fetch16();
            regs_.gpr[op & 7] = low | (static_cast<uint32_t>(fetch16()) << 16);
            charge(clocks_[kClockMovRegImm]);
            return;
        }
        case 0xC1:
        case 0xD1:
        case 0xD3: {
            decode_modrm();
            if (mod_ != 3) break;
            // C1h takes its count from a byte after ModRM, so decoding must come first; D3h takes
            // it from CL.
            const uint8_t count = op == 0xC1 ? fetch8() : op == 0xD1 ? 1 : regs_.byte(1);
            // Only the low five bits of the count are used: 33 shifts by 1, and 32 by 0.
            regs_.gpr[rm_] = alu_shift<uint32_t>(reg_, f, regs_.gpr[rm_], count & 0x1F);
            charge(clocks_[kClockShiftBase]);
            return;
        }
        default:
            break;
    }
    unknown_opcode();
}

}  // namespace sim::x86
