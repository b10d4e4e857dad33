// Decoding and executing one instruction: the one-byte opcode map of the
// 8086 with the 80186's additions, the two-byte opcodes of the 286 that real
// mode allows (SGDT, SIDT, SMSW) and the 386's 32-bit operand forms that the
// alignment-check probe uses.
#include "sim/firmware/dosbox_stubs.h"
#include "sim/x86/alu.h"
#include "sim/x86/clock_counts.h"
#include "sim/x86/firmware_entry.h"
#include "sim/x86/processor.h"

namespace sim::x86 {

namespace {

// The 16-bit addressing forms of the ModRM byte: base and index registers,
// and whether the default segment is SS (BP-based forms).
struct AddressForm {
    int8_t base;
    int8_t index;
    bool stack;
};
constexpr AddressForm kAddressForms[8] = {
    {kBX, kSI, false}, {kBX, kDI, false}, {kBP, kSI, true}, {kBP, kDI, true},
    {-1, kSI, false},  {-1, kDI, false},  {kBP, -1, true},  {kBX, -1, false},
};

// The condition of Jcc (70h-7Fh) number `code`, from FLAGS.
bool condition(uint8_t code, uint32_t f) {
    const bool cf = f & kFlagCF, zf = f & kFlagZF, sf = f & kFlagSF, of = f & kFlagOF,
               pf = f & kFlagPF;
    bool result = false;
    switch (code >> 1) {
        case 0:
            result = of;
            break;
        case 1:
            result = cf;
            break;
        case 2:
            result = zf;
            break;
        case 3:
            result = cf || zf;
            break;
        case 4:
            result = sf;
            break;
        case 5:
            result = pf;
            break;
        case 6:
            result = sf != of;
            break;
        default:
            result = zf || sf != of;
            break;
    }
    return (code & 1) ? !result : result;
}

}  // namespace

// The segment register of MOV's ModRM reg field: the 8086 and 80186 decode
// two bits of it (4-7 alias ES-DS), the 386 and later have FS and GS at 4
// and 5; what the class lacks is -1.
int Processor::segment_register(uint8_t reg) const {
    if (!class_.has_80286_instructions) return reg & 3;
    if (reg < 4) return reg;
    return class_.has_80386_instructions && reg < 6 ? reg : -1;
}

// Whether LOCK may stand before `op` (the bytes after it still unread): a
// read-modify-write of a memory operand by ADD, OR, ADC, SBB, AND, SUB,
// XOR, INC, DEC, NOT, NEG or XCHG (the 386's bit tests and the 486's
// CMPXCHG and XADD are not modelled).
bool Processor::lock_allowed(uint8_t op) const {
    uint16_t at = regs_.ip;
    if (op == 0x66) {  // the operand size changes nothing here
        op = mem_[linear(regs_.seg[kCS], at)];
        ++at;
    }
    const uint8_t modrm = mem_[linear(regs_.seg[kCS], at)];
    const uint8_t reg = (modrm >> 3) & 7;
    if ((modrm >> 6) == 3) return false;
    if (op < 0x40) return (op & 7) < 2 && (op >> 3) != kAluCmp;
    if (op >= 0x80 && op <= 0x83) return reg != kAluCmp;
    if (op == 0x86 || op == 0x87) return true;
    if (op == 0xF6 || op == 0xF7) return reg == 2 || reg == 3;
    if (op == 0xFE || op == 0xFF) return reg < 2;
    return false;
}

void Processor::decode_modrm() {
    const uint8_t modrm = fetch8();
    mod_ = modrm >> 6;
    reg_ = (modrm >> 3) & 7;
    rm_ = modrm & 7;
    if (mod_ == 3) return;
    const AddressForm& form = kAddressForms[rm_];
    uint16_t address = 0;
    bool stack = form.stack;
    if (mod_ == 0 && rm_ == 6) {
        address = fetch16();
        stack = false;
    } else {
        if (form.base >= 0) address = regs_.word(static_cast<Reg16>(form.base));
        if (form.index >= 0)
            address = static_cast<uint16_t>(address + regs_.word(static_cast<Reg16>(form.index)));
        if (mod_ == 1) {
            address = static_cast<uint16_t>(address + static_cast<int8_t>(fetch8()));
        } else if (mod_ == 2) {
            address = static_cast<uint16_t>(address + fetch16());
        }
    }
    ea_ = address;
    ea_seg_ = segment_override_ >= 0 ? regs_.seg[segment_override_] : regs_.seg[stack ? kSS : kDS];
}

void Processor::execute(uint8_t op) {
    uint32_t& f = regs_.flags;
    // The ALU rows 00h-3Fh: operation in bits 3-5, operand form in bits 0-2.
    if (op < 0x40 && (op & 7) < 6) {
        const uint8_t alu_op = op >> 3;
        switch (op & 7) {
            case 0: {
                decode_modrm();
                const uint8_t r = alu<uint8_t>(alu_op, f, rm8(), regs_.byte(reg_));
                if (alu_op != kAluCmp) set_rm8(r);
                charge(clocks_[mod_ == 3           ? kClockAluRegReg
                               : alu_op == kAluCmp ? kClockAluRegMem
                                                   : kClockAluMemReg]);
                return;
            }
            case 1: {
                decode_modrm();
                const uint16_t r =
                    alu<uint16_t>(alu_op, f, rm16(), regs_.word(static_cast<Reg16>(reg_)));
                if (alu_op != kAluCmp) set_rm16(r);
                charge(clocks_[mod_ == 3           ? kClockAluRegReg
                               : alu_op == kAluCmp ? kClockAluRegMem
                                                   : kClockAluMemReg]);
                return;
            }
            case 2: {
                decode_modrm();
                const uint8_t r = alu<uint8_t>(alu_op, f, regs_.byte(reg_), rm8());
                if (alu_op != kAluCmp) regs_.set_byte(reg_, r);
                charge(clocks_[mod_ == 3 ? kClockAluRegReg : kClockAluRegMem]);
                return;
            }
            case 3: {
                decode_modrm();
                const uint16_t r =
                    alu<uint16_t>(alu_op, f, regs_.word(static_cast<Reg16>(reg_)), rm16());
                if (alu_op != kAluCmp) regs_.set_word(static_cast<Reg16>(reg_), r);
                charge(clocks_[mod_ == 3 ? kClockAluRegReg : kClockAluRegMem]);
                return;
            }
            case 4: {
                const uint8_t r = alu<uint8_t>(alu_op, f, regs_.byte(0), fetch8());
                if (alu_op != kAluCmp) regs_.set_byte(0, r);
                charge(clocks_[kClockAluRegImm]);
                return;
            }
            default: {
                const uint16_t r = alu<uint16_t>(alu_op, f, regs_.word(kAX), fetch16());
                if (alu_op != kAluCmp) regs_.set_word(kAX, r);
                charge(clocks_[kClockAluRegImm]);
                return;
            }
        }
    }
    switch (op) {
        // --- Segment registers on the stack ---
        case 0x06:
        case 0x0E:
        case 0x16:
        case 0x1E:
            push16(regs_.seg[op >> 3]);
            charge(clocks_[kClockPush]);
            return;
        case 0x07:
        case 0x17:
        case 0x1F:
            regs_.seg[op >> 3] = pop16();
            if (op == 0x17) no_trap_ = true;  // as MOV SS
            charge(clocks_[kClockPop]);
            return;
        case 0x0F:
            if (class_.has_80286_instructions) {
                execute_two_byte();
                return;
            }
            if (class_.has_80186_instructions) break;  // the 80186 traps it
            // The 8086 and 8088 pop CS and go on at the new CS:IP.
            regs_.seg[kCS] = pop16();
            charge(clocks_[kClockPop]);
            check_code_address();
            return;

        // --- Decimal adjusts ---
        case 0x27:
        case 0x2F: {  // DAA, DAS
            const uint8_t old_al = regs_.byte(0);
            const bool old_cf = f & kFlagCF;
            const bool old_af = f & kFlagAF;
            const bool add = op == 0x27;
            uint8_t al = old_al;
            bool carry = false;
            uint32_t out = f & ~(kFlagCF | kFlagAF);
            if ((old_al & 0x0F) > 9 || old_af) {
                const unsigned adjusted = add ? al + 6u : al - 6u;
                al = static_cast<uint8_t>(adjusted);
                // The 286 and later carry (borrow) out of this step too.
                if (!class_.decimal_adjusts_as_8086 && adjusted > 0xFF) carry = true;
                out |= kFlagAF;
            }
            // The 8086 compares with 9Fh when AF was set.
            const uint8_t limit = class_.decimal_adjusts_as_8086 && old_af ? 0x9F : 0x99;
            if (old_al > limit || old_cf) {
                al = static_cast<uint8_t>(add ? al + 0x60 : al - 0x60);
                carry = true;
            }
            if (carry) out |= kFlagCF;
            regs_.set_byte(0, al);
            f = (out & ~(kFlagSF | kFlagZF | kFlagPF)) | sign_zero_parity<uint8_t>(al);
            charge(clocks_[kClockMisc]);
            return;
        }
        case 0x37:
        case 0x3F: {  // AAA, AAS
            uint16_t ax = regs_.word(kAX);
            if ((ax & 0x0F) > 9 || (f & kFlagAF)) {
                const bool add = op == 0x37;
                if (class_.decimal_adjusts_as_8086) {
                    // AL and AH adjusted apart: AL's step does not reach AH.
                    const uint8_t al = static_cast<uint8_t>(add ? ax + 6 : ax - 6);
                    const uint8_t ah = static_cast<uint8_t>(add ? (ax >> 8) + 1 : (ax >> 8) - 1);
                    ax = static_cast<uint16_t>(al | (ah << 8));
                } else {
                    // AX +106h, or AX -6 (borrowing from AH) and AH -1.
                    ax = static_cast<uint16_t>(add ? ax + 0x106 : ax - 6 - 0x100);
                }
                f |= kFlagAF | kFlagCF;
            } else {
                f &= ~(kFlagAF | kFlagCF);
            }
            regs_.set_word(kAX, static_cast<uint16_t>(ax & 0xFF0F));
            charge(clocks_[kClockMisc]);
            return;
        }

        // --- INC, DEC, PUSH, POP of the general registers ---
        case 0x40:
        case 0x41:
        case 0x42:
        case 0x43:
        case 0x44:
        case 0x45:
        case 0x46:
        case 0x47:
            regs_.set_word(static_cast<Reg16>(op & 7),
                           alu_inc<uint16_t>(f, regs_.word(static_cast<Reg16>(op & 7))));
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
            regs_.set_word(static_cast<Reg16>(op & 7),
                           alu_dec<uint16_t>(f, regs_.word(static_cast<Reg16>(op & 7))));
            charge(clocks_[kClockIncDecReg]);
            return;
        case 0x50:
        case 0x51:
        case 0x52:
        case 0x53:
        case 0x55:
        case 0x56:
        case 0x57:
            push16(regs_.word(static_cast<Reg16>(op & 7)));
            charge(clocks_[kClockPush]);
            return;
        case 0x54:
            push_sp();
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
            const uint16_t value = pop16();
            regs_.set_word(static_cast<Reg16>(op & 7), value);
            charge(clocks_[kClockPop]);
            return;
        }

        // --- The 80186's additions ---
        case 0x60:  // PUSHA
            if (!class_.has_80186_instructions) break;
            {
                const uint16_t sp = regs_.word(kSP);
                for (unsigned r = kAX; r <= kDI; ++r)
                    push16(r == kSP ? sp : regs_.word(static_cast<Reg16>(r)));
                charge(clocks_[kClockMulti]);
                return;
            }
        case 0x61:  // POPA (the stored SP is skipped)
            if (!class_.has_80186_instructions) break;
            for (int r = kDI; r >= kAX; --r) {
                const uint16_t value = pop16();
                if (r != kSP) regs_.set_word(static_cast<Reg16>(r), value);
            }
            charge(clocks_[kClockMulti]);
            return;
        case 0x62: {  // BOUND: out of bounds raises INT 5
            if (!class_.has_80186_instructions) break;
            decode_modrm();
            if (mod_ == 3) break;
            check_operand_end(ea_, 3, false);
            const int16_t index = static_cast<int16_t>(regs_.word(static_cast<Reg16>(reg_)));
            const int16_t low = static_cast<int16_t>(read16(ea_seg_, ea_));
            const int16_t high =
                static_cast<int16_t>(read16(ea_seg_, static_cast<uint16_t>(ea_ + 2)));
            charge(clocks_[kClockMulti]);
            if (index < low || index > high) exception(kBoundInterrupt, true);
            return;
        }
        case 0x66:
            if (!class_.has_80386_instructions) break;
            execute_operand_size();
            return;
        case 0x68:
            if (!class_.has_80186_instructions) break;
            push16(fetch16());
            charge(clocks_[kClockPush]);
            return;
        case 0x6A:
            if (!class_.has_80186_instructions) break;
            push16(static_cast<uint16_t>(static_cast<int8_t>(fetch8())));
            charge(clocks_[kClockPush]);
            return;
        case 0x69:
        case 0x6B: {  // IMUL reg, r/m, imm
            if (!class_.has_80186_instructions) break;
            decode_modrm();
            const int32_t a = static_cast<int16_t>(rm16());
            const int32_t b =
                op == 0x69 ? static_cast<int16_t>(fetch16()) : static_cast<int8_t>(fetch8());
            const int32_t product = a * b;
            regs_.set_word(static_cast<Reg16>(reg_), static_cast<uint16_t>(product));
            const bool overflow = product != static_cast<int16_t>(product);
            f &= ~(kFlagCF | kFlagOF);
            // cppcheck-suppress knownConditionTrueFalse ; a product of two 16-bit values can need 32 bits
            if (overflow) f |= kFlagCF | kFlagOF;
            charge(clocks_[kClockMul16]);
            return;
        }
        case 0x6C:
        case 0x6D:
        case 0x6E:
        case 0x6F:
            if (!class_.has_80186_instructions) break;
            string_instruction(op);
            return;

        // --- Conditional jumps ---
        case 0x70:
        case 0x71:
        case 0x72:
        case 0x73:
        case 0x74:
        case 0x75:
        case 0x76:
        case 0x77:
        case 0x78:
        case 0x79:
        case 0x7A:
        case 0x7B:
        case 0x7C:
        case 0x7D:
        case 0x7E:
        case 0x7F: {
            const int8_t displacement = static_cast<int8_t>(fetch8());
            if (condition(op & 0x0F, f)) {
                near_jump(static_cast<uint16_t>(regs_.ip + displacement));
                charge(clocks_[kClockJccTaken]);
            } else {
                charge(clocks_[kClockJccNotTaken]);
            }
            return;
        }

        // --- Group 1: ALU with an immediate ---
        case 0x80:
        case 0x82: {
            decode_modrm();
            const uint8_t imm = fetch8();
            const uint8_t r = alu<uint8_t>(reg_, f, rm8(), imm);
            if (reg_ != kAluCmp) set_rm8(r);
            charge(clocks_[mod_ == 3 ? kClockAluRegImm : kClockAluMemReg]);
            return;
        }
        case 0x81:
        case 0x83: {
            decode_modrm();
            const uint16_t imm =
                op == 0x81 ? fetch16() : static_cast<uint16_t>(static_cast<int8_t>(fetch8()));
            const uint16_t r = alu<uint16_t>(reg_, f, rm16(), imm);
            if (reg_ != kAluCmp) set_rm16(r);
            charge(clocks_[mod_ == 3 ? kClockAluRegImm : kClockAluMemReg]);
            return;
        }

        // --- TEST, XCHG, MOV ---
        case 0x84:
            decode_modrm();
            alu_logic<uint8_t>(f, static_cast<uint8_t>(rm8() & regs_.byte(reg_)));
            charge(clocks_[mod_ == 3 ? kClockAluRegReg : kClockAluRegMem]);
            return;
        case 0x85:
            decode_modrm();
            alu_logic<uint16_t>(
                f, static_cast<uint16_t>(rm16() & regs_.word(static_cast<Reg16>(reg_))));
            charge(clocks_[mod_ == 3 ? kClockAluRegReg : kClockAluRegMem]);
            return;
        case 0x86: {
            decode_modrm();
            const uint8_t value = rm8();
            set_rm8(regs_.byte(reg_));
            regs_.set_byte(reg_, value);
            charge(clocks_[mod_ == 3 ? kClockXchg : kClockAluMemReg]);
            return;
        }
        case 0x87: {
            decode_modrm();
            const uint16_t value = rm16();
            set_rm16(regs_.word(static_cast<Reg16>(reg_)));
            regs_.set_word(static_cast<Reg16>(reg_), value);
            charge(clocks_[mod_ == 3 ? kClockXchg : kClockAluMemReg]);
            return;
        }
        case 0x88:
            decode_modrm();
            set_rm8(regs_.byte(reg_));
            charge(clocks_[mod_ == 3 ? kClockMovRegReg : kClockStore]);
            return;
        case 0x89:
            decode_modrm();
            set_rm16(regs_.word(static_cast<Reg16>(reg_)));
            charge(clocks_[mod_ == 3 ? kClockMovRegReg : kClockStore]);
            return;
        case 0x8A:
            decode_modrm();
            regs_.set_byte(reg_, rm8());
            charge(clocks_[mod_ == 3 ? kClockMovRegReg : kClockLoad]);
            return;
        case 0x8B:
            decode_modrm();
            regs_.set_word(static_cast<Reg16>(reg_), rm16());
            charge(clocks_[mod_ == 3 ? kClockMovRegReg : kClockLoad]);
            return;
        case 0x8C: {
            decode_modrm();
            const int sreg = segment_register(reg_);
            if (sreg < 0) break;
            set_rm16(regs_.seg[sreg]);
            charge(clocks_[mod_ == 3 ? kClockMovSreg : kClockStore]);
            return;
        }
        case 0x8D:
            decode_modrm();
            if (mod_ == 3) break;
            regs_.set_word(static_cast<Reg16>(reg_), ea_);
            charge(clocks_[kClockLea]);
            return;
        case 0x8E: {
            decode_modrm();
            const int sreg = segment_register(reg_);
            if (sreg < 0 || (sreg == kCS && class_.has_80186_instructions)) break;
            regs_.seg[sreg] = rm16();
            // A load of SS holds interrupts and the trap off for one
            // instruction, so that SP can follow it.
            if (sreg == kSS) no_trap_ = true;
            charge(clocks_[mod_ == 3 ? kClockMovSreg : kClockLoad]);
            if (sreg == kCS) check_code_address();
            return;
        }
        case 0x8F: {
            decode_modrm();
            // Only /0 is POP; the 8086 and 80186 run every /r as it.
            if (reg_ != 0 && class_.has_80286_instructions) break;
            const uint16_t value = pop16();
            set_rm16(value);
            charge(clocks_[kClockPop]);
            return;
        }
        case 0x90:
            charge(clocks_[kClockNop]);
            return;
        case 0x91:
        case 0x92:
        case 0x93:
        case 0x94:
        case 0x95:
        case 0x96:
        case 0x97: {
            const uint16_t value = regs_.word(static_cast<Reg16>(op & 7));
            regs_.set_word(static_cast<Reg16>(op & 7), regs_.word(kAX));
            regs_.set_word(kAX, value);
            charge(clocks_[kClockXchg]);
            return;
        }
        case 0x98:  // CBW
            regs_.set_word(kAX, static_cast<uint16_t>(static_cast<int8_t>(regs_.byte(0))));
            charge(clocks_[kClockMisc]);
            return;
        case 0x99:  // CWD
            regs_.set_word(kDX, (regs_.word(kAX) & 0x8000) ? 0xFFFF : 0);
            charge(clocks_[kClockMisc]);
            return;
        case 0x9A: {  // CALL far
            const uint16_t offset = fetch16();
            const uint16_t segment = fetch16();
            push16(regs_.seg[kCS]);
            push16(regs_.ip);
            far_jump(segment, offset);
            charge(clocks_[kClockCallFar]);
            return;
        }
        case 0x9B:  // WAIT: no coprocessor to wait for
            charge(clocks_[kClockNop]);
            return;
        case 0x9C:
            push16(static_cast<uint16_t>(flags()));
            charge(clocks_[kClockPushf]);
            return;
        case 0x9D:
            set_flags((f & 0xFFFF0000u) | pop16());
            charge(clocks_[kClockPopf]);
            return;
        case 0x9E: {  // SAHF
            const uint32_t low = kFlagCF | kFlagPF | kFlagAF | kFlagZF | kFlagSF;
            f = (f & ~low) | (regs_.byte(4) & low);
            charge(clocks_[kClockMisc]);
            return;
        }
        case 0x9F:  // LAHF
            regs_.set_byte(4, static_cast<uint8_t>(flags()));
            charge(clocks_[kClockMisc]);
            return;

        // --- Accumulator and memory offset ---
        case 0xA0:
        case 0xA1:
        case 0xA2:
        case 0xA3: {
            const uint16_t offset = fetch16();
            const uint16_t segment = data_segment();
            if (op == 0xA0) regs_.set_byte(0, read8(segment, offset));
            if (op == 0xA1) regs_.set_word(kAX, read16(segment, offset));
            if (op == 0xA2) write8(segment, offset, regs_.byte(0));
            if (op == 0xA3) write16(segment, offset, regs_.word(kAX));
            charge(clocks_[op < 0xA2 ? kClockLoad : kClockStore]);
            return;
        }
        case 0xA4:
        case 0xA5:
        case 0xA6:
        case 0xA7:
        case 0xAA:
        case 0xAB:
        case 0xAC:
        case 0xAD:
        case 0xAE:
        case 0xAF:
            string_instruction(op);
            return;
        case 0xA8:
            alu_logic<uint8_t>(f, static_cast<uint8_t>(regs_.byte(0) & fetch8()));
            charge(clocks_[kClockAluRegImm]);
            return;
        case 0xA9:
            alu_logic<uint16_t>(f, static_cast<uint16_t>(regs_.word(kAX) & fetch16()));
            charge(clocks_[kClockAluRegImm]);
            return;
        case 0xB0:
        case 0xB1:
        case 0xB2:
        case 0xB3:
        case 0xB4:
        case 0xB5:
        case 0xB6:
        case 0xB7:
            regs_.set_byte(op & 7, fetch8());
            charge(clocks_[kClockMovRegImm]);
            return;
        case 0xB8:
        case 0xB9:
        case 0xBA:
        case 0xBB:
        case 0xBC:
        case 0xBD:
        case 0xBE:
        case 0xBF:
            regs_.set_word(static_cast<Reg16>(op & 7), fetch16());
            charge(clocks_[kClockMovRegImm]);
            return;

        // --- Shifts by an immediate (80186 on) ---
        case 0xC0:
        case 0xC1: {
            if (!class_.has_80186_instructions) break;
            decode_modrm();
            execute_shift_group(op == 0xC1, fetch8(), true);
            return;
        }

        // --- Returns, far pointers, MOV immediate ---
        case 0xC2: {
            const uint16_t release = fetch16();
            const uint16_t target = pop16();
            regs_.set_word(kSP, static_cast<uint16_t>(regs_.word(kSP) + release));
            near_jump(target);
            charge(clocks_[kClockRetNear]);
            return;
        }
        case 0xC3:
            near_jump(pop16());
            charge(clocks_[kClockRetNear]);
            return;
        case 0xC4:
        case 0xC5: {
            decode_modrm();
            if (mod_ == 3) break;
            check_operand_end(ea_, 3, false);
            regs_.set_word(static_cast<Reg16>(reg_), read16(ea_seg_, ea_));
            regs_.seg[op == 0xC4 ? kES : kDS] = read16(ea_seg_, static_cast<uint16_t>(ea_ + 2));
            charge(clocks_[kClockLoadFarPointer]);
            return;
        }
        case 0xC6:
            decode_modrm();
            // Only /0 is MOV; the 8086 and 80186 run every /r as it.
            if (reg_ != 0 && class_.has_80286_instructions) break;
            set_rm8(fetch8());
            charge(clocks_[mod_ == 3 ? kClockMovRegImm : kClockStore]);
            return;
        case 0xC7:
            decode_modrm();
            if (reg_ != 0 && class_.has_80286_instructions) break;
            set_rm16(fetch16());
            charge(clocks_[mod_ == 3 ? kClockMovRegImm : kClockStore]);
            return;
        case 0xC8: {  // ENTER
            if (!class_.has_80186_instructions) break;
            const uint16_t frame = fetch16();
            const uint8_t level = fetch8() & 0x1F;
            push16(regs_.word(kBP));
            const uint16_t frame_pointer = regs_.word(kSP);
            for (uint8_t i = 1; i < level; ++i) {
                regs_.set_word(kBP, static_cast<uint16_t>(regs_.word(kBP) - 2));
                push16(read16(regs_.seg[kSS], regs_.word(kBP)));
            }
            if (level > 0) push16(frame_pointer);
            regs_.set_word(kBP, frame_pointer);
            regs_.set_word(kSP, static_cast<uint16_t>(regs_.word(kSP) - frame));
            charge(clocks_[kClockMulti]);
            return;
        }
        case 0xC9:  // LEAVE
            if (!class_.has_80186_instructions) break;
            regs_.set_word(kSP, regs_.word(kBP));
            regs_.set_word(kBP, pop16());
            charge(clocks_[kClockMulti]);
            return;
        case 0xCA:
        case 0xCB: {
            const uint16_t release = op == 0xCA ? fetch16() : 0;
            const uint16_t offset = pop16();
            const uint16_t segment = pop16();
            regs_.set_word(kSP, static_cast<uint16_t>(regs_.word(kSP) + release));
            far_jump(segment, offset);
            charge(clocks_[kClockRetFar]);
            return;
        }
        case 0xCC:
            software_interrupt(3);
            return;
        case 0xCD:
            software_interrupt(fetch8());
            return;
        case 0xCE:
            if (f & kFlagOF) {
                software_interrupt(4);
            } else {
                charge(clocks_[kClockJccNotTaken]);
            }
            return;
        case 0xCF: {  // IRET
            const uint16_t offset = pop16();
            const uint16_t segment = pop16();
            const uint16_t pushed = pop16();
            charge(clocks_[kClockIret]);
            set_flags((f & 0xFFFF0000u) | pushed);
            far_jump(segment, offset);
            return;
        }

        // --- Shifts and rotates by one and by CL ---
        case 0xD0:
        case 0xD1:
            decode_modrm();
            execute_shift_group(op == 0xD1, 1, false);
            return;
        case 0xD2:
        case 0xD3:
            decode_modrm();
            execute_shift_group(op == 0xD3, regs_.byte(1), true);
            return;
        case 0xD4: {  // AAM: a zero base divides by zero
            const uint8_t base = fetch8();
            if (base == 0) {
                // The 8086's microcode has set the flags of a zero result.
                if (!class_.has_80186_instructions) alu_logic<uint8_t>(f, 0);
                divide_error();
                return;
            }
            const uint8_t al = regs_.byte(0);
            regs_.set_byte(4, static_cast<uint8_t>(al / base));
            regs_.set_byte(0, static_cast<uint8_t>(al % base));
            alu_logic<uint8_t>(f, regs_.byte(0));
            charge(clocks_[kClockMul8]);
            return;
        }
        case 0xD5: {  // AAD
            const uint8_t base = fetch8();
            const uint8_t al = static_cast<uint8_t>(regs_.byte(0) + regs_.byte(4) * base);
            regs_.set_word(kAX, al);
            alu_logic<uint8_t>(f, al);
            charge(clocks_[kClockMul8]);
            return;
        }
        case 0xD6:  // SALC (undocumented): AL = carry ? FFh : 00h
            regs_.set_byte(0, (f & kFlagCF) ? 0xFF : 0x00);
            charge(clocks_[kClockMisc]);
            return;
        case 0xD7: {  // XLAT
            const uint16_t segment = data_segment();
            regs_.set_byte(0,
                           read8(segment, static_cast<uint16_t>(regs_.word(kBX) + regs_.byte(0))));
            charge(clocks_[kClockLoad]);
            return;
        }
        case 0xD8:
        case 0xD9:
        case 0xDA:
        case 0xDB:
        case 0xDC:
        case 0xDD:
        case 0xDE:
        case 0xDF:
            // ESC with no coprocessor fitted: the operand is addressed and
            // nothing happens (the 286 still checks it as a word).
            decode_modrm();
            if (mod_ != 3) check_operand_end(ea_, 1, false);
            charge(clocks_[kClockNop]);
            return;

        // --- Loops, port access, calls and jumps ---
        case 0xE0:
        case 0xE1:
        case 0xE2: {
            const int8_t displacement = static_cast<int8_t>(fetch8());
            const uint16_t count = static_cast<uint16_t>(regs_.word(kCX) - 1);
            regs_.set_word(kCX, count);
            bool taken = count != 0;
            if (op == 0xE0) taken = taken && !(f & kFlagZF);
            if (op == 0xE1) taken = taken && (f & kFlagZF);
            if (taken) {
                near_jump(static_cast<uint16_t>(regs_.ip + displacement));
                charge(clocks_[kClockLoopTaken]);
            } else {
                charge(clocks_[kClockLoopNotTaken]);
            }
            return;
        }
        case 0xE3: {
            const int8_t displacement = static_cast<int8_t>(fetch8());
            if (regs_.word(kCX) == 0) {
                near_jump(static_cast<uint16_t>(regs_.ip + displacement));
                charge(clocks_[kClockJccTaken]);
            } else {
                charge(clocks_[kClockJccNotTaken]);
            }
            return;
        }
        case 0xE4:
        case 0xE5:
        case 0xEC:
        case 0xED: {
            const uint16_t port = op < 0xEC ? fetch8() : regs_.word(kDX);
            flush_clocks();
            if (op & 1) {
                const uint8_t low = machine_.in(port);
                const uint8_t high = machine_.in(static_cast<uint16_t>(port + 1));
                regs_.set_word(kAX, static_cast<uint16_t>(low | (high << 8)));
            } else {
                regs_.set_byte(0, machine_.in(port));
            }
            return;
        }
        case 0xE6:
        case 0xE7:
        case 0xEE:
        case 0xEF: {
            const uint16_t port = op < 0xEE ? fetch8() : regs_.word(kDX);
            flush_clocks();
            machine_.out(port, regs_.byte(0));
            if (op & 1) machine_.out(static_cast<uint16_t>(port + 1), regs_.byte(4));
            return;
        }
        case 0xE8: {
            const uint16_t displacement = fetch16();
            push16(regs_.ip);
            near_jump(static_cast<uint16_t>(regs_.ip + displacement));
            charge(clocks_[kClockCallNear]);
            return;
        }
        case 0xE9: {
            const uint16_t displacement = fetch16();
            near_jump(static_cast<uint16_t>(regs_.ip + displacement));
            charge(clocks_[kClockJmpShort]);
            return;
        }
        case 0xEA: {
            const uint16_t offset = fetch16();
            const uint16_t segment = fetch16();
            far_jump(segment, offset);
            charge(clocks_[kClockJmpFar]);
            return;
        }
        case 0xEB: {
            const int8_t displacement = static_cast<int8_t>(fetch8());
            near_jump(static_cast<uint16_t>(regs_.ip + displacement));
            charge(clocks_[kClockJmpShort]);
            return;
        }

        // --- HLT and the flag instructions ---
        case 0xF4:
            flush_clocks();
            if (!machine_.interrupts_enabled()) {
                if (!guards_) {
                    stopped_ = true;
                    stop_reason_ = StopReason::Halted;
                    return;
                }
                raise_fault("HLT with interrupts disabled: the processor stops for good");
                return;
            }
            // Halted until the next interrupt: the timer tick at the latest.
            machine_.skip_to_next_event();
            return;
        case 0xF5:
            f ^= kFlagCF;
            charge(clocks_[kClockFlagOp]);
            return;
        case 0xF6:
        case 0xF7:
            decode_modrm();
            execute_group_f6(op == 0xF7);
            return;
        case 0xF8:
            f &= ~kFlagCF;
            charge(clocks_[kClockFlagOp]);
            return;
        case 0xF9:
            f |= kFlagCF;
            charge(clocks_[kClockFlagOp]);
            return;
        case 0xFA:
            charge(clocks_[kClockFlagOp]);
            flush_clocks();
            machine_.interrupts_off();
            return;
        case 0xFB:
            charge(clocks_[kClockFlagOp]);
            flush_clocks();
            machine_.interrupts_on();
            return;
        case 0xFC:
            f &= ~kFlagDF;
            charge(clocks_[kClockFlagOp]);
            return;
        case 0xFD:
            f |= kFlagDF;
            charge(clocks_[kClockFlagOp]);
            return;
        case 0xFE: {
            const uint8_t modrm = mem_[linear(regs_.seg[kCS], regs_.ip)];
            if (modrm == kFirmwareEntryModrm) {
                ++regs_.ip;
                execute_firmware_entry(fetch8());
                return;
            }
            if (modrm == kDosboxCallbackModrm && machine_.config().pc.bios == BiosKind::Dosbox) {
                ++regs_.ip;
                execute_dosbox_callback();
                return;
            }
            decode_modrm();
            if (reg_ > 1) break;
            const uint8_t value = rm8();
            set_rm8(reg_ == 0 ? alu_inc<uint8_t>(f, value) : alu_dec<uint8_t>(f, value));
            charge(clocks_[mod_ == 3 ? kClockIncDecReg : kClockAluMemReg]);
            return;
        }
        case 0xFF:
            decode_modrm();
            execute_group_ff();
            return;
        case 0x64:
        case 0x65:
        case 0x67:
            // FS, GS and the address size: prefixes of the 386, not modelled.
            if (class_.has_80386_instructions) {
                unknown_opcode();
                return;
            }
            break;
        case 0xF1:
            // The 386's ICEBP: INT 1 as a trap (the 8086's LOCK alias
            // never reaches here).
            if (class_.has_80386_instructions) {
                exception(kSingleStepInterrupt, false);
                return;
            }
            break;
        default:
            break;
    }
    if (!class_.has_80186_instructions && execute_8086_alias(op)) return;
    undefined_opcode();
}

// The 8086 and 8088 decode one bit less of some opcodes: 60h-6Fh run as
// the conditional jumps 70h-7Fh, C0h, C1h, C8h and C9h as the returns C2h,
// C3h, CAh and CBh.
bool Processor::execute_8086_alias(uint8_t op) {
    if ((op & 0xF0) == 0x60) {
        execute(static_cast<uint8_t>(op | 0x10));
        return true;
    }
    if ((op & 0xF6) == 0xC0) {
        execute(static_cast<uint8_t>(op | 0x02));
        return true;
    }
    return false;
}

void Processor::execute_shift_group(bool word, uint8_t count, bool by_count) {
    const unsigned masked = count & class_.shift_count_mask;
    if (reg_ == kShiftSal && class_.has_setmo) {
        // SETMO and SETMOC (CL form, only when CL is not 0): the operand
        // set to all ones, the flags as a logical result of it.
        if (masked != 0) {
            if (word) {
                set_rm16(alu_logic<uint16_t>(regs_.flags, 0xFFFF));
            } else {
                set_rm8(alu_logic<uint8_t>(regs_.flags, 0xFF));
            }
        }
    } else if (word) {
        set_rm16(alu_shift<uint16_t>(reg_, regs_.flags, rm16(), masked));
    } else {
        set_rm8(alu_shift<uint8_t>(reg_, regs_.flags, rm8(), masked));
    }
    if (!by_count) {
        charge(clocks_[mod_ == 3 ? kClockShiftOne : kClockAluMemReg]);
    } else {
        charge(clocks_[kClockShiftBase] + clocks_[kClockShiftPerBit] * masked +
               (mod_ == 3 ? 0 : clocks_[kClockAluMemReg]));
    }
}

void Processor::execute_group_f6(bool word) {
    uint32_t& f = regs_.flags;
    switch (reg_) {
        case 0:
        case 1:  // TEST r/m, imm
            if (word) {
                alu_logic<uint16_t>(f, static_cast<uint16_t>(rm16() & fetch16()));
            } else {
                alu_logic<uint8_t>(f, static_cast<uint8_t>(rm8() & fetch8()));
            }
            charge(clocks_[mod_ == 3 ? kClockAluRegImm : kClockAluRegMem]);
            return;
        case 2:  // NOT
            if (word) {
                set_rm16(static_cast<uint16_t>(~rm16()));
            } else {
                set_rm8(static_cast<uint8_t>(~rm8()));
            }
            charge(clocks_[mod_ == 3 ? kClockAluRegReg : kClockAluMemReg]);
            return;
        case 3:  // NEG
            if (word) {
                set_rm16(alu_sub<uint16_t>(f, 0, rm16(), 0));
            } else {
                set_rm8(alu_sub<uint8_t>(f, 0, rm8(), 0));
            }
            charge(clocks_[mod_ == 3 ? kClockAluRegReg : kClockAluMemReg]);
            return;
        case 4:
        case 5: {  // MUL, IMUL
            bool overflow = false;
            if (word) {
                uint32_t product = 0;
                if (reg_ == 4) {
                    product = static_cast<uint32_t>(regs_.word(kAX)) * rm16();
                    overflow = (product >> 16) != 0;
                } else {
                    const int32_t p = static_cast<int32_t>(static_cast<int16_t>(regs_.word(kAX))) *
                                      static_cast<int16_t>(rm16());
                    product = static_cast<uint32_t>(p);
                    overflow = p != static_cast<int16_t>(p);
                }
                regs_.set_word(kAX, static_cast<uint16_t>(product));
                regs_.set_word(kDX, static_cast<uint16_t>(product >> 16));
                charge(clocks_[kClockMul16]);
            } else {
                uint16_t product = 0;
                if (reg_ == 4) {
                    product = static_cast<uint16_t>(regs_.byte(0) * rm8());
                    overflow = (product >> 8) != 0;
                } else {
                    const int16_t p = static_cast<int16_t>(static_cast<int8_t>(regs_.byte(0)) *
                                                           static_cast<int8_t>(rm8()));
                    product = static_cast<uint16_t>(p);
                    overflow = p != static_cast<int8_t>(p);
                }
                regs_.set_word(kAX, product);
                charge(clocks_[kClockMul8]);
            }
            f = (f & ~(kFlagCF | kFlagOF)) | (overflow ? kFlagCF | kFlagOF : 0);
            return;
        }
        default: {  // DIV, IDIV; a zero divisor or a quotient too wide is a divide error
            bool fits = true;
            if (word) {
                const uint16_t divisor = rm16();
                const uint32_t dividend =
                    (static_cast<uint32_t>(regs_.word(kDX)) << 16) | regs_.word(kAX);
                if (divisor == 0) {
                    fits = false;
                } else if (reg_ == 6) {
                    const uint32_t quotient = dividend / divisor;
                    fits = quotient <= 0xFFFF;
                    if (fits) {
                        regs_.set_word(kAX, static_cast<uint16_t>(quotient));
                        regs_.set_word(kDX, static_cast<uint16_t>(dividend % divisor));
                    }
                } else {
                    const int32_t n = static_cast<int32_t>(dividend);
                    const int32_t d = static_cast<int16_t>(divisor);
                    const int64_t quotient = static_cast<int64_t>(n) / d;
                    fits = quotient >= (class_.idiv_takes_most_negative ? -32768 : -32767) &&
                           quotient <= 32767;
                    if (fits) {
                        regs_.set_word(kAX, static_cast<uint16_t>(quotient));
                        regs_.set_word(kDX, static_cast<uint16_t>(static_cast<int64_t>(n) % d));
                    }
                }
                charge(clocks_[kClockDiv16] + (reg_ == 7 ? clocks_[kClockMisc] : 0));
            } else {
                const uint8_t divisor = rm8();
                const uint16_t dividend = regs_.word(kAX);
                if (divisor == 0) {
                    fits = false;
                } else if (reg_ == 6) {
                    const uint16_t quotient = static_cast<uint16_t>(dividend / divisor);
                    fits = quotient <= 0xFF;
                    if (fits) {
                        regs_.set_byte(0, static_cast<uint8_t>(quotient));
                        regs_.set_byte(4, static_cast<uint8_t>(dividend % divisor));
                    }
                } else {
                    const int16_t n = static_cast<int16_t>(dividend);
                    const int16_t d =
                        static_cast<int16_t>(divisor >= 0x80 ? divisor - 0x100 : divisor);
                    const int32_t quotient = n / d;
                    fits = quotient >= (class_.idiv_takes_most_negative ? -128 : -127) &&
                           quotient <= 127;
                    if (fits) {
                        regs_.set_byte(0, static_cast<uint8_t>(quotient));
                        regs_.set_byte(4, static_cast<uint8_t>(n % d));
                    }
                }
                charge(clocks_[kClockDiv8] + (reg_ == 7 ? clocks_[kClockMisc] : 0));
            }
            if (!fits) divide_error();
            return;
        }
    }
}

void Processor::execute_group_ff() {
    uint32_t& f = regs_.flags;
    switch (reg_) {
        case 0:
            set_rm16(alu_inc<uint16_t>(f, rm16()));
            charge(clocks_[mod_ == 3 ? kClockIncDecReg : kClockAluMemReg]);
            return;
        case 1:
            set_rm16(alu_dec<uint16_t>(f, rm16()));
            charge(clocks_[mod_ == 3 ? kClockIncDecReg : kClockAluMemReg]);
            return;
        case 2: {  // CALL near r/m
            const uint16_t target = rm16();
            push16(regs_.ip);
            near_jump(target);
            charge(clocks_[kClockCallNear] + (mod_ == 3 ? 0 : clocks_[kClockLoad]));
            return;
        }
        case 3:
        case 5: {  // CALL far m, JMP far m
            if (mod_ == 3) break;
            check_operand_end(ea_, 3, false);
            const uint16_t offset = read16(ea_seg_, ea_);
            const uint16_t segment = read16(ea_seg_, static_cast<uint16_t>(ea_ + 2));
            if (reg_ == 3) {
                push16(regs_.seg[kCS]);
                push16(regs_.ip);
            }
            far_jump(segment, offset);
            charge(clocks_[reg_ == 3 ? kClockCallFar : kClockJmpFar] + clocks_[kClockLoad]);
            return;
        }
        case 4:  // JMP near r/m
            near_jump(rm16());
            charge(clocks_[kClockJmpShort] + (mod_ == 3 ? 0 : clocks_[kClockLoad]));
            return;
        case 7:  // the 8086 and 8088 decode /7 as /6, PUSH
            if (class_.has_80186_instructions) break;
            [[fallthrough]];
        case 6:
            if (mod_ == 3 && rm_ == kSP) {
                push_sp();  // the same rule as PUSH SP (54h)
            } else {
                push16(rm16());
            }
            charge(clocks_[kClockPush] + (mod_ == 3 ? 0 : clocks_[kClockLoad]));
            return;
        default:
            break;
    }
    undefined_opcode();
}

// 0Fh xx on the 286 and later: of the system instructions, real mode has
// SGDT, SIDT and SMSW; the rest of the map is not modelled.
void Processor::execute_two_byte() {
    const uint8_t second = fetch8();
    if (second == 0x01) {
        decode_modrm();
        if ((reg_ == 0 || reg_ == 1) && mod_ != 3) {
            // The power-on GDTR and IDTR: limit FFFFh (IDTR 03FFh), base 0;
            // the sixth byte as the class stores it.
            write16(ea_seg_, ea_, reg_ == 0 ? 0xFFFF : 0x03FF);
            write16(ea_seg_, static_cast<uint16_t>(ea_ + 2), 0);
            write8(ea_seg_, static_cast<uint16_t>(ea_ + 4), 0);
            write8(ea_seg_, static_cast<uint16_t>(ea_ + 5), class_.gdtr_sixth_byte);
            charge(clocks_[kClockDescriptorTable]);
            return;
        }
        if (reg_ == 4) {  // SMSW: real mode, no coprocessor (the 286 reads ones above bit 3)
            set_rm16(class_.cpu == CpuClass::I286 ? 0xFFF0 : 0x0010);
            charge(clocks_[kClockDescriptorTable]);
            return;
        }
    }
    unknown_opcode();
}

}  // namespace sim::x86
