// Decoding and executing one instruction: the one-byte opcode map of the
// 8086 with the 80186's additions, the two-byte opcodes of the 286 that real
// mode allows (SGDT, SIDT, SMSW) and the 386's 32-bit operand forms that the
// alignment-check probe uses.
//
// Each row or group of the one-byte map is one function (op_<row>); the
// class's dispatch table, built once from its opcode map
// (ProcessorClass::opcode_runs_as), gives every opcode its row, so that an
// opcode the class does not define or the 8086's alias of another is
// decided by the table, not by the row. The table holds each opcode's row
// function itself, kept out of line: execute() is one indirect call, and
// each row saves only the registers it uses (in line in one switch, every
// instruction paid for the frame the largest row needs; 6 % slower on the
// instruction mix, 5 % on the register loop; a switch over row numbers
// whose cases jump on to the rows costs a table load and a jump more).
#include "sim/firmware/dosbox_stubs.h"
#include "sim/x86/alu.h"
#include "sim/x86/clock_counts.h"
#include "sim/x86/firmware_entry.h"
#include "sim/x86/memory_forms.h"
#include "sim/x86/processor.h"
#include "sim/x86/register_forms.h"

namespace sim::x86 {

namespace {

// The condition of Jcc (70h-7Fh) number `code`, from FLAGS: the five flags
// the conditions read (CF, PF, ZF, SF, OF) make an index into a bit mask
// of each condition, so that one row serves the sixteen without a jump on
// the code.
struct ConditionTable {
    uint32_t taken[16];
    ConditionTable() : taken() {
        for (unsigned index = 0; index < 32; ++index) {
            const bool cf = index & 1, pf = index & 2, zf = index & 4, sf = index & 8,
                       of = index & 16;
            const bool pairs[8] = {of, cf, zf, cf || zf, sf, pf, sf != of, zf || sf != of};
            for (unsigned code = 0; code < 16; ++code) {
                if (pairs[code >> 1] != ((code & 1) != 0)) taken[code] |= 1u << index;
            }
        }
    }
};

const ConditionTable kConditions;

bool condition(uint8_t code, uint32_t f) {
    const uint32_t index = (f & kFlagCF) | ((f & kFlagPF) >> 1) | ((f & (kFlagZF | kFlagSF)) >> 4) |
                           ((f & kFlagOF) >> 7);
    return (kConditions.taken[code] >> index) & 1;
}

}  // namespace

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

void Processor::decode_address(uint8_t modrm) {
    charge(address_clocks_[modrm]);
    // IP is past the ModRM byte; the operand is found from the byte itself.
    regs_.ip = static_cast<uint16_t>(regs_.ip - 1);
    const MemoryOperand operand = memory_operand(modrm);
    regs_.ip = static_cast<uint16_t>(regs_.ip + operand.length);
    ea_ = operand.offset;
    ea_seg_ = operand.segment;
}

// 8Fh, C6h and C7h with /r not 0: undefined from the 286 on (the 8086
// and 80186 run them as /0). True when the instruction was refused.
bool Processor::refuses_reg_field() {
    if (reg_ == 0 || !class_.checks_reg_of_pop_mov) return false;
    undefined_opcode();
    return true;
}

// --- The ALU rows 00h-3Fh: operation in bits 3-5, operand form in bits 0-2 ---

[[gnu::noinline]] void Processor::op_alu_rm8_reg8(uint8_t op) {
    const uint8_t alu_op = op >> 3;
    decode_modrm();
    const uint8_t r = alu<uint8_t>(alu_op, regs_.flags, rm8(), regs_.byte(reg_));
    if (alu_op != kAluCmp) set_rm8(r);
    charge(clocks_[mod_ == 3           ? kClockAluRegReg
                   : alu_op == kAluCmp ? kClockAluRegMem
                                       : kClockAluMemReg]);
}

[[gnu::noinline]] void Processor::op_alu_rm16_reg16(uint8_t op) {
    const uint8_t alu_op = op >> 3;
    decode_modrm();
    const uint16_t r =
        alu<uint16_t>(alu_op, regs_.flags, rm16(), regs_.word(static_cast<Reg16>(reg_)));
    if (alu_op != kAluCmp) set_rm16(r);
    charge(clocks_[mod_ == 3           ? kClockAluRegReg
                   : alu_op == kAluCmp ? kClockAluRegMem
                                       : kClockAluMemReg]);
}

[[gnu::noinline]] void Processor::op_alu_reg8_rm8(uint8_t op) {
    const uint8_t alu_op = op >> 3;
    decode_modrm();
    const uint8_t r = alu<uint8_t>(alu_op, regs_.flags, regs_.byte(reg_), rm8());
    if (alu_op != kAluCmp) regs_.set_byte(reg_, r);
    charge(clocks_[mod_ == 3 ? kClockAluRegReg : kClockAluRegMem]);
}

[[gnu::noinline]] void Processor::op_alu_reg16_rm16(uint8_t op) {
    const uint8_t alu_op = op >> 3;
    decode_modrm();
    const uint16_t r =
        alu<uint16_t>(alu_op, regs_.flags, regs_.word(static_cast<Reg16>(reg_)), rm16());
    if (alu_op != kAluCmp) regs_.set_word(static_cast<Reg16>(reg_), r);
    charge(clocks_[mod_ == 3 ? kClockAluRegReg : kClockAluRegMem]);
}

[[gnu::noinline]] void Processor::op_alu_al_imm8(uint8_t op) {
    const uint8_t alu_op = op >> 3;
    const uint8_t r = alu<uint8_t>(alu_op, regs_.flags, regs_.byte(kAL), fetch8());
    if (alu_op != kAluCmp) regs_.set_byte(kAL, r);
    charge(clocks_[kClockAluRegImm]);
}

[[gnu::noinline]] void Processor::op_alu_ax_imm16(uint8_t op) {
    const uint8_t alu_op = op >> 3;
    const uint16_t r = alu<uint16_t>(alu_op, regs_.flags, regs_.word(kAX), fetch16());
    if (alu_op != kAluCmp) regs_.set_word(kAX, r);
    charge(clocks_[kClockAluRegImm]);
}

// --- Segment registers on the stack ---

[[gnu::noinline]] void Processor::op_push_segment(uint8_t op) {
    push16(regs_.seg[op >> 3]);
    charge(clocks_[kClockPush]);
}

[[gnu::noinline]] void Processor::op_pop_segment(uint8_t op) {
    regs_.seg[op >> 3] = pop16();
    if (op == 0x17) no_trap_ = true;  // as MOV SS
    charge(clocks_[kClockPop]);
}

// 0Fh on the 8086 and 8088: POP CS, and on at the new CS:IP.
[[gnu::noinline]] void Processor::op_pop_cs(uint8_t) {
    regs_.seg[kCS] = pop16();
    charge(clocks_[kClockPop]);
    check_code_address();
}

// --- Decimal adjusts ---

[[gnu::noinline]] void Processor::op_daa_das(uint8_t op) {
    uint32_t& f = regs_.flags;
    const uint8_t old_al = regs_.byte(kAL);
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
    regs_.set_byte(kAL, al);
    f = (out & ~(kFlagSF | kFlagZF | kFlagPF)) | sign_zero_parity<uint8_t>(al);
    charge(clocks_[kClockMisc]);
}

[[gnu::noinline]] void Processor::op_aaa_aas(uint8_t op) {
    uint32_t& f = regs_.flags;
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
}

// --- INC, DEC, PUSH, POP of the general registers ---

[[gnu::noinline]] void Processor::op_inc_reg16(uint8_t op) {
    const Reg16 reg = static_cast<Reg16>(op & 7);
    regs_.set_word(reg, alu_inc<uint16_t>(regs_.flags, regs_.word(reg)));
    charge(clocks_[kClockIncDecReg16]);
}

[[gnu::noinline]] void Processor::op_dec_reg16(uint8_t op) {
    const Reg16 reg = static_cast<Reg16>(op & 7);
    regs_.set_word(reg, alu_dec<uint16_t>(regs_.flags, regs_.word(reg)));
    charge(clocks_[kClockIncDecReg16]);
}

[[gnu::noinline]] void Processor::op_push_reg16(uint8_t op) {
    push16(regs_.word(static_cast<Reg16>(op & 7)));
    charge(clocks_[kClockPush]);
}

[[gnu::noinline]] void Processor::op_push_sp(uint8_t) {
    push_sp();
    charge(clocks_[kClockPush]);
}

[[gnu::noinline]] void Processor::op_pop_reg16(uint8_t op) {
    const uint16_t value = pop16();
    regs_.set_word(static_cast<Reg16>(op & 7), value);
    charge(clocks_[kClockPop]);
}

// --- The 80186's additions ---

[[gnu::noinline]] void Processor::op_pusha(uint8_t) {
    const uint16_t sp = regs_.word(kSP);
    for (unsigned r = kAX; r <= kDI; ++r) push16(r == kSP ? sp : regs_.word(static_cast<Reg16>(r)));
    charge(clocks_[kClockMulti]);
}

// The stored SP is skipped.
[[gnu::noinline]] void Processor::op_popa(uint8_t) {
    for (int r = kDI; r >= kAX; --r) {
        const uint16_t value = pop16();
        if (r != kSP) regs_.set_word(static_cast<Reg16>(r), value);
    }
    charge(clocks_[kClockMulti]);
}

// Out of bounds raises INT 5; a register operand is undefined.
[[gnu::noinline]] void Processor::op_bound(uint8_t) {
    decode_modrm();
    if (mod_ == 3) {
        undefined_opcode();
        return;
    }
    check_operand_end(ea_, 3, false);
    const int16_t index = static_cast<int16_t>(regs_.word(static_cast<Reg16>(reg_)));
    const int16_t low = static_cast<int16_t>(read16(ea_seg_, ea_));
    const int16_t high = static_cast<int16_t>(read16(ea_seg_, static_cast<uint16_t>(ea_ + 2)));
    charge(clocks_[kClockMulti]);
    if (index < low || index > high) exception(kBoundInterrupt, true);
}

[[gnu::noinline]] void Processor::op_operand_size(uint8_t) {
    execute_operand_size();
}

[[gnu::noinline]] void Processor::op_push_imm16(uint8_t) {
    push16(fetch16());
    charge(clocks_[kClockPush]);
}

[[gnu::noinline]] void Processor::op_push_imm8(uint8_t) {
    push16(static_cast<uint16_t>(static_cast<int8_t>(fetch8())));
    charge(clocks_[kClockPush]);
}

// IMUL reg, r/m, imm16 (69h) or sign-extended imm8 (6Bh).
[[gnu::noinline]] void Processor::op_imul_imm(uint8_t op) {
    uint32_t& f = regs_.flags;
    decode_modrm();
    const int32_t a = static_cast<int16_t>(rm16());
    const int32_t b = op == 0x69 ? static_cast<int16_t>(fetch16()) : static_cast<int8_t>(fetch8());
    const int32_t product = a * b;
    regs_.set_word(static_cast<Reg16>(reg_), static_cast<uint16_t>(product));
    const bool overflow = product != static_cast<int16_t>(product);
    f &= ~(kFlagCF | kFlagOF);
    // cppcheck-suppress knownConditionTrueFalse ; a product of two 16-bit values can need 32 bits
    if (overflow) f |= kFlagCF | kFlagOF;
    charge(clocks_[kClockMul16]);
}

// --- Conditional jumps ---

[[gnu::noinline]] void Processor::op_jcc(uint8_t op) {
    const int8_t displacement = static_cast<int8_t>(fetch8());
    if (condition(op & 0x0F, regs_.flags)) {
        near_jump(static_cast<uint16_t>(regs_.ip + displacement));
        charge(clocks_[kClockJccTaken]);
    } else {
        charge(clocks_[kClockJccNotTaken]);
    }
}

// --- Group 1: ALU with an immediate ---

[[gnu::noinline]] void Processor::op_group1_rm8_imm8(uint8_t) {
    decode_modrm();
    const uint8_t imm = fetch8();
    const uint8_t r = alu<uint8_t>(reg_, regs_.flags, rm8(), imm);
    if (reg_ != kAluCmp) set_rm8(r);
    charge(clocks_[mod_ == 3         ? kClockAluRegImm
                   : reg_ == kAluCmp ? kClockAluRegMem
                                     : kClockAluMemReg]);
}

// 81h with an imm16, 83h with a sign-extended imm8.
[[gnu::noinline]] void Processor::op_group1_rm16_imm(uint8_t op) {
    decode_modrm();
    const uint16_t imm =
        op == 0x81 ? fetch16() : static_cast<uint16_t>(static_cast<int8_t>(fetch8()));
    const uint16_t r = alu<uint16_t>(reg_, regs_.flags, rm16(), imm);
    if (reg_ != kAluCmp) set_rm16(r);
    charge(clocks_[mod_ == 3         ? kClockAluRegImm
                   : reg_ == kAluCmp ? kClockAluRegMem
                                     : kClockAluMemReg]);
}

// --- TEST, XCHG, MOV ---

[[gnu::noinline]] void Processor::op_test_rm8_reg8(uint8_t) {
    decode_modrm();
    alu_logic<uint8_t>(regs_.flags, static_cast<uint8_t>(rm8() & regs_.byte(reg_)));
    charge(clocks_[mod_ == 3 ? kClockAluRegReg : kClockAluRegMem]);
}

[[gnu::noinline]] void Processor::op_test_rm16_reg16(uint8_t) {
    decode_modrm();
    alu_logic<uint16_t>(regs_.flags,
                        static_cast<uint16_t>(rm16() & regs_.word(static_cast<Reg16>(reg_))));
    charge(clocks_[mod_ == 3 ? kClockAluRegReg : kClockAluRegMem]);
}

[[gnu::noinline]] void Processor::op_xchg_rm8_reg8(uint8_t) {
    decode_modrm();
    const uint8_t value = rm8();
    set_rm8(regs_.byte(reg_));
    regs_.set_byte(reg_, value);
    charge(clocks_[mod_ == 3 ? kClockXchg : kClockAluMemReg]);
}

[[gnu::noinline]] void Processor::op_xchg_rm16_reg16(uint8_t) {
    decode_modrm();
    const uint16_t value = rm16();
    set_rm16(regs_.word(static_cast<Reg16>(reg_)));
    regs_.set_word(static_cast<Reg16>(reg_), value);
    charge(clocks_[mod_ == 3 ? kClockXchg : kClockAluMemReg]);
}

[[gnu::noinline]] void Processor::op_mov_rm8_reg8(uint8_t) {
    decode_modrm();
    set_rm8(regs_.byte(reg_));
    charge(clocks_[mod_ == 3 ? kClockMovRegReg : kClockStore]);
}

[[gnu::noinline]] void Processor::op_mov_rm16_reg16(uint8_t) {
    decode_modrm();
    set_rm16(regs_.word(static_cast<Reg16>(reg_)));
    charge(clocks_[mod_ == 3 ? kClockMovRegReg : kClockStore]);
}

[[gnu::noinline]] void Processor::op_mov_reg8_rm8(uint8_t) {
    decode_modrm();
    regs_.set_byte(reg_, rm8());
    charge(clocks_[mod_ == 3 ? kClockMovRegReg : kClockLoad]);
}

[[gnu::noinline]] void Processor::op_mov_reg16_rm16(uint8_t) {
    decode_modrm();
    regs_.set_word(static_cast<Reg16>(reg_), rm16());
    charge(clocks_[mod_ == 3 ? kClockMovRegReg : kClockLoad]);
}

[[gnu::noinline]] void Processor::op_mov_rm16_segment(uint8_t) {
    decode_modrm();
    const int8_t sreg = class_.segment_registers[reg_];
    if (sreg < 0) {
        undefined_opcode();
        return;
    }
    set_rm16(regs_.seg[sreg]);
    charge(clocks_[mod_ == 3 ? kClockMovSreg : kClockStore]);
}

// LEA: a register operand is undefined.
[[gnu::noinline]] void Processor::op_lea(uint8_t) {
    decode_modrm();
    if (mod_ == 3) {
        undefined_opcode();
        return;
    }
    regs_.set_word(static_cast<Reg16>(reg_), ea_);
    charge(clocks_[kClockLea]);
}

[[gnu::noinline]] void Processor::op_mov_segment_rm16(uint8_t) {
    decode_modrm();
    const int8_t sreg = class_.segment_registers[reg_];
    if (sreg < 0 || (sreg == kCS && !class_.loads_cs)) {
        undefined_opcode();
        return;
    }
    regs_.seg[sreg] = rm16();
    // A load of SS holds interrupts and the trap off for one instruction,
    // so that SP can follow it.
    if (sreg == kSS) no_trap_ = true;
    charge(clocks_[mod_ == 3 ? kClockMovSreg : kClockLoad]);
    if (sreg == kCS) check_code_address();
}

[[gnu::noinline]] void Processor::op_pop_rm16(uint8_t) {
    decode_modrm();
    if (refuses_reg_field()) return;
    const uint16_t value = pop16();
    set_rm16(value);
    charge(clocks_[mod_ == 3 ? kClockPop : kClockPopMemory]);
}

// NOP, and WAIT: no coprocessor to wait for.
[[gnu::noinline]] void Processor::op_nop(uint8_t op) {
    charge(clocks_[kClockNop]);
    after_nop(op);
}

[[gnu::noinline]] void Processor::op_xchg_ax_reg16(uint8_t op) {
    const Reg16 reg = static_cast<Reg16>(op & 7);
    const uint16_t value = regs_.word(reg);
    regs_.set_word(reg, regs_.word(kAX));
    regs_.set_word(kAX, value);
    charge(clocks_[kClockXchgAx]);
}

[[gnu::noinline]] void Processor::op_cbw(uint8_t) {
    regs_.set_word(kAX, static_cast<uint16_t>(static_cast<int8_t>(regs_.byte(kAL))));
    charge(clocks_[kClockMisc]);
}

[[gnu::noinline]] void Processor::op_cwd(uint8_t) {
    regs_.set_word(kDX, (regs_.word(kAX) & 0x8000) ? 0xFFFF : 0);
    charge(clocks_[kClockMisc]);
}

[[gnu::noinline]] void Processor::op_call_far(uint8_t) {
    const uint16_t offset = fetch16();
    const uint16_t segment = fetch16();
    push16(regs_.seg[kCS]);
    push16(regs_.ip);
    far_jump(segment, offset);
    charge(clocks_[kClockCallFar]);
}

[[gnu::noinline]] void Processor::op_pushf(uint8_t) {
    push16(static_cast<uint16_t>(flags()));
    charge(clocks_[kClockPushf]);
}

[[gnu::noinline]] void Processor::op_popf(uint8_t) {
    set_flags((regs_.flags & 0xFFFF0000u) | pop16());
    charge(clocks_[kClockPopf]);
}

[[gnu::noinline]] void Processor::op_sahf(uint8_t) {
    const uint32_t low = kFlagCF | kFlagPF | kFlagAF | kFlagZF | kFlagSF;
    regs_.flags = (regs_.flags & ~low) | (regs_.byte(kAH) & low);
    charge(clocks_[kClockMisc]);
}

[[gnu::noinline]] void Processor::op_lahf(uint8_t) {
    regs_.set_byte(kAH, static_cast<uint8_t>(flags()));
    charge(clocks_[kClockMisc]);
}

// --- Accumulator and memory offset ---

[[gnu::noinline]] void Processor::op_mov_accumulator_offset(uint8_t op) {
    const uint16_t offset = fetch16();
    const uint16_t segment = data_segment();
    if (op == 0xA0) regs_.set_byte(kAL, read8(segment, offset));
    if (op == 0xA1) regs_.set_word(kAX, read16(segment, offset));
    if (op == 0xA2) write8(segment, offset, regs_.byte(kAL));
    if (op == 0xA3) write16(segment, offset, regs_.word(kAX));
    charge(clocks_[op < 0xA2 ? kClockLoadDirect : kClockStoreDirect]);
}

[[gnu::noinline]] void Processor::op_test_al_imm8(uint8_t) {
    alu_logic<uint8_t>(regs_.flags, static_cast<uint8_t>(regs_.byte(kAL) & fetch8()));
    charge(clocks_[kClockAluRegImm]);
}

[[gnu::noinline]] void Processor::op_test_ax_imm16(uint8_t) {
    alu_logic<uint16_t>(regs_.flags, static_cast<uint16_t>(regs_.word(kAX) & fetch16()));
    charge(clocks_[kClockAluRegImm]);
}

[[gnu::noinline]] void Processor::op_mov_reg8_imm8(uint8_t op) {
    regs_.set_byte(op & 7, fetch8());
    charge(clocks_[kClockMovRegImm]);
}

[[gnu::noinline]] void Processor::op_mov_reg16_imm16(uint8_t op) {
    regs_.set_word(static_cast<Reg16>(op & 7), fetch16());
    charge(clocks_[kClockMovRegImm]);
}

// --- Shifts, returns, far pointers, MOV immediate, ENTER and LEAVE ---

// C0h, C1h: by an immediate (80186 on).
[[gnu::noinline]] void Processor::op_shift_imm8(uint8_t op) {
    decode_modrm();
    execute_shift_group(op == 0xC1, fetch8(), true);
}

[[gnu::noinline]] void Processor::op_ret_near_imm16(uint8_t) {
    const uint16_t release = fetch16();
    const uint16_t target = pop16();
    regs_.set_word(kSP, static_cast<uint16_t>(regs_.word(kSP) + release));
    near_jump(target);
    charge(clocks_[kClockRetNearRelease]);
}

[[gnu::noinline]] void Processor::op_ret_near(uint8_t) {
    near_jump(pop16());
    charge(clocks_[kClockRetNear]);
}

// LES (C4h), LDS (C5h): a register operand is undefined.
[[gnu::noinline]] void Processor::op_load_far_pointer(uint8_t op) {
    decode_modrm();
    if (mod_ == 3) {
        undefined_opcode();
        return;
    }
    check_operand_end(ea_, 3, false);
    regs_.set_word(static_cast<Reg16>(reg_), read16(ea_seg_, ea_));
    regs_.seg[op == 0xC4 ? kES : kDS] = read16(ea_seg_, static_cast<uint16_t>(ea_ + 2));
    charge(clocks_[kClockLoadFarPointer]);
}

[[gnu::noinline]] void Processor::op_mov_rm8_imm8(uint8_t) {
    decode_modrm();
    if (refuses_reg_field()) return;
    set_rm8(fetch8());
    charge(clocks_[mod_ == 3 ? kClockMovRegImm : kClockStore]);
}

[[gnu::noinline]] void Processor::op_mov_rm16_imm16(uint8_t) {
    decode_modrm();
    if (refuses_reg_field()) return;
    set_rm16(fetch16());
    charge(clocks_[mod_ == 3 ? kClockMovRegImm : kClockStore]);
}

[[gnu::noinline]] void Processor::op_enter(uint8_t) {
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
}

[[gnu::noinline]] void Processor::op_leave(uint8_t) {
    regs_.set_word(kSP, regs_.word(kBP));
    regs_.set_word(kBP, pop16());
    charge(clocks_[kClockMulti]);
}

[[gnu::noinline]] void Processor::op_ret_far_imm16(uint8_t) {
    return_far(fetch16());
}

[[gnu::noinline]] void Processor::op_ret_far(uint8_t) {
    return_far(0);
}

void Processor::return_far(uint16_t release) {
    const uint16_t offset = pop16();
    const uint16_t segment = pop16();
    regs_.set_word(kSP, static_cast<uint16_t>(regs_.word(kSP) + release));
    far_jump(segment, offset);
    charge(clocks_[kClockRetFar]);
}

// --- Interrupts ---

[[gnu::noinline]] void Processor::op_int3(uint8_t) {
    software_interrupt(3);
}

[[gnu::noinline]] void Processor::op_int_imm8(uint8_t) {
    software_interrupt(fetch8());
}

[[gnu::noinline]] void Processor::op_into(uint8_t) {
    if (regs_.flags & kFlagOF) {
        software_interrupt(4);
    } else {
        charge(clocks_[kClockJccNotTaken]);
    }
}

[[gnu::noinline]] void Processor::op_iret(uint8_t) {
    const uint16_t offset = pop16();
    const uint16_t segment = pop16();
    const uint16_t pushed = pop16();
    charge(clocks_[kClockIret]);
    set_flags((regs_.flags & 0xFFFF0000u) | pushed);
    far_jump(segment, offset);
}

// --- Shifts and rotates by one and by CL, AAM, AAD, SALC, XLAT, ESC ---

[[gnu::noinline]] void Processor::op_shift_one(uint8_t op) {
    decode_modrm();
    execute_shift_group(op == 0xD1, 1, false);
}

[[gnu::noinline]] void Processor::op_shift_cl(uint8_t op) {
    decode_modrm();
    execute_shift_group(op == 0xD3, regs_.byte(kCL), true);
}

// AAM: a zero base divides by zero.
[[gnu::noinline]] void Processor::op_aam(uint8_t) {
    const uint8_t base = fetch8();
    if (base == 0) {
        if (class_.aam_zero_sets_flags) alu_logic<uint8_t>(regs_.flags, 0);
        divide_error();
        return;
    }
    const uint8_t al = regs_.byte(kAL);
    regs_.set_byte(kAH, static_cast<uint8_t>(al / base));
    regs_.set_byte(kAL, static_cast<uint8_t>(al % base));
    alu_logic<uint8_t>(regs_.flags, regs_.byte(kAL));
    charge(clocks_[kClockMul8]);
}

[[gnu::noinline]] void Processor::op_aad(uint8_t) {
    const uint8_t base = fetch8();
    const uint8_t al = static_cast<uint8_t>(regs_.byte(kAL) + regs_.byte(kAH) * base);
    regs_.set_word(kAX, al);
    alu_logic<uint8_t>(regs_.flags, al);
    charge(clocks_[kClockMul8]);
}

// SALC (undocumented): AL = carry ? FFh : 00h.
[[gnu::noinline]] void Processor::op_salc(uint8_t) {
    regs_.set_byte(kAL, (regs_.flags & kFlagCF) ? 0xFF : 0x00);
    charge(clocks_[kClockMisc]);
}

[[gnu::noinline]] void Processor::op_xlat(uint8_t) {
    const uint16_t segment = data_segment();
    regs_.set_byte(kAL, read8(segment, static_cast<uint16_t>(regs_.word(kBX) + regs_.byte(kAL))));
    charge(clocks_[kClockLoad]);
}

// ESC with no coprocessor fitted: the operand is addressed and nothing
// happens (the 286 still checks it as a word).
[[gnu::noinline]] void Processor::op_escape(uint8_t) {
    decode_modrm();
    if (mod_ != 3) check_operand_end(ea_, 1, false);
    charge(clocks_[kClockNop]);
}

// --- Loops, port access, calls and jumps ---

// LOOPNZ (E0h), LOOPZ (E1h), LOOP (E2h).
[[gnu::noinline]] void Processor::op_loop(uint8_t op) {
    const uint32_t f = regs_.flags;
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
}

[[gnu::noinline]] void Processor::op_jcxz(uint8_t) {
    const int8_t displacement = static_cast<int8_t>(fetch8());
    if (regs_.word(kCX) == 0) {
        near_jump(static_cast<uint16_t>(regs_.ip + displacement));
        charge(clocks_[kClockJccTaken]);
    } else {
        charge(clocks_[kClockJccNotTaken]);
    }
}

// IN AL/AX from an immediate port (E4h, E5h) or DX (ECh, EDh).
[[gnu::noinline]] void Processor::op_in(uint8_t op) {
    const uint16_t port = op < 0xEC ? fetch8() : regs_.word(kDX);
    flush_clocks();
    ++outside_events_;
    if (op & 1) {
        regs_.set_word(kAX, machine_.in_word(port, word_port_one_cycle_[port & 1]));
    } else {
        regs_.set_byte(kAL, machine_.in(port));
        after_byte_in(op, port);
    }
}

// OUT to an immediate port (E6h, E7h) or DX (EEh, EFh).
[[gnu::noinline]] void Processor::op_out(uint8_t op) {
    const uint16_t port = op < 0xEE ? fetch8() : regs_.word(kDX);
    flush_clocks();
    ++outside_events_;
    if (op & 1) {
        machine_.out_word(port, regs_.word(kAX), word_port_one_cycle_[port & 1]);
    } else {
        machine_.out(port, regs_.byte(kAL));
    }
}

[[gnu::noinline]] void Processor::op_call_near(uint8_t) {
    const uint16_t displacement = fetch16();
    push16(regs_.ip);
    near_jump(static_cast<uint16_t>(regs_.ip + displacement));
    charge(clocks_[kClockCallNear]);
    after_near_call();
}

[[gnu::noinline]] void Processor::op_jmp_near(uint8_t) {
    const uint16_t displacement = fetch16();
    near_jump(static_cast<uint16_t>(regs_.ip + displacement));
    charge(clocks_[kClockJmpShort]);
}

[[gnu::noinline]] void Processor::op_jmp_far(uint8_t) {
    const uint16_t offset = fetch16();
    const uint16_t segment = fetch16();
    far_jump(segment, offset);
    charge(clocks_[kClockJmpFar]);
}

[[gnu::noinline]] void Processor::op_jmp_short(uint8_t) {
    const int8_t displacement = static_cast<int8_t>(fetch8());
    near_jump(static_cast<uint16_t>(regs_.ip + displacement));
    charge(clocks_[kClockJmpShort]);
    after_short_jump(displacement);
}

// --- HLT, the flag instructions and groups F6h, FEh, FFh ---

[[gnu::noinline]] void Processor::op_hlt(uint8_t) {
    flush_clocks();
    if (!machine_.interrupt_flag().enabled()) {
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
}

[[gnu::noinline]] void Processor::op_cmc(uint8_t) {
    regs_.flags ^= kFlagCF;
    charge(clocks_[kClockFlagOp]);
}

[[gnu::noinline]] void Processor::op_clc(uint8_t) {
    regs_.flags &= ~kFlagCF;
    charge(clocks_[kClockFlagOp]);
}

[[gnu::noinline]] void Processor::op_stc(uint8_t) {
    regs_.flags |= kFlagCF;
    charge(clocks_[kClockFlagOp]);
}

[[gnu::noinline]] void Processor::op_cli(uint8_t) {
    charge(clocks_[kClockFlagOp]);
    flush_clocks();
    ++outside_events_;
    machine_.interrupt_flag().off();
}

[[gnu::noinline]] void Processor::op_sti(uint8_t) {
    charge(clocks_[kClockFlagOp]);
    flush_clocks();
    ++outside_events_;
    machine_.interrupt_flag().on();
}

[[gnu::noinline]] void Processor::op_cld(uint8_t) {
    regs_.flags &= ~kFlagDF;
    charge(clocks_[kClockFlagOp]);
}

[[gnu::noinline]] void Processor::op_std(uint8_t) {
    regs_.flags |= kFlagDF;
    charge(clocks_[kClockFlagOp]);
}

[[gnu::noinline]] void Processor::op_group_f6(uint8_t op) {
    decode_modrm();
    execute_group_f6(op == 0xF7);
}

// FEh: INC and DEC of a byte, and the firmware's own entries.
[[gnu::noinline]] void Processor::op_group_fe(uint8_t) {
    const uint8_t modrm = mem_[linear(regs_.seg[kCS], regs_.ip)];
    if (modrm == kFirmwareEntryModrm) {
        ++outside_events_;
        ++regs_.ip;
        execute_firmware_entry(fetch8());
        return;
    }
    if (modrm == kDosboxCallbackModrm && machine_.config().pc.bios == BiosKind::Dosbox) {
        ++outside_events_;
        ++regs_.ip;
        execute_dosbox_callback();
        return;
    }
    decode_modrm();
    if (reg_ > 1) {
        undefined_opcode();
        return;
    }
    const uint8_t value = rm8();
    set_rm8(reg_ == 0 ? alu_inc<uint8_t>(regs_.flags, value)
                      : alu_dec<uint8_t>(regs_.flags, value));
    charge(clocks_[mod_ == 3 ? kClockIncDecReg : kClockAluMemReg]);
}

[[gnu::noinline]] void Processor::op_group_ff(uint8_t) {
    decode_modrm();
    execute_group_ff();
}

// --- What the class does not define or the model does not know ---

// The 386's ICEBP (F1h): INT 1 as a trap.
[[gnu::noinline]] void Processor::op_icebp(uint8_t) {
    exception(kSingleStepInterrupt, false);
}

[[gnu::noinline]] void Processor::op_undefined(uint8_t) {
    undefined_opcode();
}

// FS, GS and the address size: prefixes of the 386, not modelled.
[[gnu::noinline]] void Processor::op_not_modelled(uint8_t) {
    unknown_opcode();
}

[[gnu::noinline]] void Processor::op_string(uint8_t opcode) {
    string_instruction(opcode);
}

[[gnu::noinline]] void Processor::op_two_byte(uint8_t) {
    execute_two_byte();
}

namespace {

void set_rows(uint8_t* rows, unsigned first, unsigned last, uint8_t handler) {
    for (unsigned op = first; op <= last; ++op) rows[op] = handler;
}

}  // namespace

// The instruction of each one-byte opcode, as the opcode map of the 80186
// and later has it (0Fh apart, whose instruction the class chooses).
void Processor::fill_opcode_rows(uint8_t* rows) {
    set_rows(rows, 0x00, 0xFF, kRow_undefined);
    for (unsigned row = 0x00; row < 0x40; row += 8) {
        rows[row + 0] = kRow_alu_rm8_reg8;
        rows[row + 1] = kRow_alu_rm16_reg16;
        rows[row + 2] = kRow_alu_reg8_rm8;
        rows[row + 3] = kRow_alu_reg16_rm16;
        rows[row + 4] = kRow_alu_al_imm8;
        rows[row + 5] = kRow_alu_ax_imm16;
    }
    for (unsigned op : {0x06u, 0x0Eu, 0x16u, 0x1Eu}) rows[op] = kRow_push_segment;
    for (unsigned op : {0x07u, 0x17u, 0x1Fu}) rows[op] = kRow_pop_segment;
    rows[0x27] = kRow_daa_das;
    rows[0x2F] = kRow_daa_das;
    rows[0x37] = kRow_aaa_aas;
    rows[0x3F] = kRow_aaa_aas;
    set_rows(rows, 0x40, 0x47, kRow_inc_reg16);
    set_rows(rows, 0x48, 0x4F, kRow_dec_reg16);
    set_rows(rows, 0x50, 0x57, kRow_push_reg16);
    rows[0x54] = kRow_push_sp;
    set_rows(rows, 0x58, 0x5F, kRow_pop_reg16);
    rows[0x60] = kRow_pusha;
    rows[0x61] = kRow_popa;
    rows[0x62] = kRow_bound;
    rows[0x64] = kRow_not_modelled;
    rows[0x65] = kRow_not_modelled;
    rows[0x66] = kRow_operand_size;
    rows[0x67] = kRow_not_modelled;
    rows[0x68] = kRow_push_imm16;
    rows[0x69] = kRow_imul_imm;
    rows[0x6A] = kRow_push_imm8;
    rows[0x6B] = kRow_imul_imm;
    set_rows(rows, 0x6C, 0x6F, kRow_string);
    set_rows(rows, 0x70, 0x7F, kRow_jcc);
    rows[0x80] = kRow_group1_rm8_imm8;
    rows[0x81] = kRow_group1_rm16_imm;
    rows[0x82] = kRow_group1_rm8_imm8;
    rows[0x83] = kRow_group1_rm16_imm;
    rows[0x84] = kRow_test_rm8_reg8;
    rows[0x85] = kRow_test_rm16_reg16;
    rows[0x86] = kRow_xchg_rm8_reg8;
    rows[0x87] = kRow_xchg_rm16_reg16;
    rows[0x88] = kRow_mov_rm8_reg8;
    rows[0x89] = kRow_mov_rm16_reg16;
    rows[0x8A] = kRow_mov_reg8_rm8;
    rows[0x8B] = kRow_mov_reg16_rm16;
    rows[0x8C] = kRow_mov_rm16_segment;
    rows[0x8D] = kRow_lea;
    rows[0x8E] = kRow_mov_segment_rm16;
    rows[0x8F] = kRow_pop_rm16;
    rows[0x90] = kRow_nop;
    set_rows(rows, 0x91, 0x97, kRow_xchg_ax_reg16);
    rows[0x98] = kRow_cbw;
    rows[0x99] = kRow_cwd;
    rows[0x9A] = kRow_call_far;
    rows[0x9B] = kRow_nop;  // WAIT: no coprocessor to wait for
    rows[0x9C] = kRow_pushf;
    rows[0x9D] = kRow_popf;
    rows[0x9E] = kRow_sahf;
    rows[0x9F] = kRow_lahf;
    set_rows(rows, 0xA0, 0xA3, kRow_mov_accumulator_offset);
    set_rows(rows, 0xA4, 0xAF, kRow_string);
    rows[0xA8] = kRow_test_al_imm8;
    rows[0xA9] = kRow_test_ax_imm16;
    set_rows(rows, 0xB0, 0xB7, kRow_mov_reg8_imm8);
    set_rows(rows, 0xB8, 0xBF, kRow_mov_reg16_imm16);
    rows[0xC0] = kRow_shift_imm8;
    rows[0xC1] = kRow_shift_imm8;
    rows[0xC2] = kRow_ret_near_imm16;
    rows[0xC3] = kRow_ret_near;
    rows[0xC4] = kRow_load_far_pointer;
    rows[0xC5] = kRow_load_far_pointer;
    rows[0xC6] = kRow_mov_rm8_imm8;
    rows[0xC7] = kRow_mov_rm16_imm16;
    rows[0xC8] = kRow_enter;
    rows[0xC9] = kRow_leave;
    rows[0xCA] = kRow_ret_far_imm16;
    rows[0xCB] = kRow_ret_far;
    rows[0xCC] = kRow_int3;
    rows[0xCD] = kRow_int_imm8;
    rows[0xCE] = kRow_into;
    rows[0xCF] = kRow_iret;
    rows[0xD0] = kRow_shift_one;
    rows[0xD1] = kRow_shift_one;
    rows[0xD2] = kRow_shift_cl;
    rows[0xD3] = kRow_shift_cl;
    rows[0xD4] = kRow_aam;
    rows[0xD5] = kRow_aad;
    rows[0xD6] = kRow_salc;
    rows[0xD7] = kRow_xlat;
    set_rows(rows, 0xD8, 0xDF, kRow_escape);
    set_rows(rows, 0xE0, 0xE2, kRow_loop);
    rows[0xE3] = kRow_jcxz;
    for (unsigned op : {0xE4u, 0xE5u, 0xECu, 0xEDu}) rows[op] = kRow_in;
    for (unsigned op : {0xE6u, 0xE7u, 0xEEu, 0xEFu}) rows[op] = kRow_out;
    rows[0xE8] = kRow_call_near;
    rows[0xE9] = kRow_jmp_near;
    rows[0xEA] = kRow_jmp_far;
    rows[0xEB] = kRow_jmp_short;
    rows[0xF1] = kRow_icebp;
    for (unsigned op : {0x26u, 0x2Eu, 0x36u, 0x3Eu, 0xF0u, 0xF2u, 0xF3u}) rows[op] = kRow_prefix;
    rows[0xF4] = kRow_hlt;
    rows[0xF5] = kRow_cmc;
    rows[0xF6] = kRow_group_f6;
    rows[0xF7] = kRow_group_f6;
    rows[0xF8] = kRow_clc;
    rows[0xF9] = kRow_stc;
    rows[0xFA] = kRow_cli;
    rows[0xFB] = kRow_sti;
    rows[0xFC] = kRow_cld;
    rows[0xFD] = kRow_std;
    rows[0xFE] = kRow_group_fe;
    rows[0xFF] = kRow_group_ff;
}

// One dispatch table per class: for each opcode, the function of its row as
// the class's opcode map has it.
const Processor::RowFunction* Processor::dispatch_table(CpuClass cpu) {
    struct ClassDispatch {
        RowFunction table[kProcessorClassCount][256] = {};

        ClassDispatch() {
            static const RowFunction kRowFunctions[] = {
#define KORVEDIA_X86_ROW_FUNCTION(name) &Processor::run_row<&Processor::op_##name>,
                KORVEDIA_X86_OPCODE_ROWS(KORVEDIA_X86_ROW_FUNCTION)
#undef KORVEDIA_X86_ROW_FUNCTION
            };
            uint8_t rows[256];
            fill_opcode_rows(rows);
            for (unsigned c = 0; c < kProcessorClassCount; ++c) {
                const ProcessorClass& processor = processor_class(static_cast<CpuClass>(c));
                for (unsigned op = 0; op < 256; ++op) {
                    const uint16_t runs_as = processor.opcode_runs_as[op];
                    uint8_t row = kRow_undefined;
                    if (runs_as == kOpcodeNotModelled) {
                        row = kRow_not_modelled;
                    } else if (runs_as == 0x0F) {
                        row = processor.pops_cs ? kRow_pop_cs : kRow_two_byte;
                    } else if (runs_as < 256) {
                        row = rows[runs_as];
                    }
                    // F1h is a prefix (LOCK) on the 8086 and 8088 only.
                    if (op == 0xF1 && !processor.has_80186_instructions) row = kRow_prefix;
                    table[c][op] = kRowFunctions[row];
                }
            }
        }
    };
    static const ClassDispatch dispatch;
    const auto index = static_cast<unsigned>(cpu);
    return dispatch.table[index < kProcessorClassCount ? index : 0];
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
                    product = static_cast<uint16_t>(regs_.byte(kAL) * rm8());
                    overflow = (product >> 8) != 0;
                } else {
                    const int16_t p = static_cast<int16_t>(static_cast<int8_t>(regs_.byte(kAL)) *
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
                        regs_.set_byte(kAL, static_cast<uint8_t>(quotient));
                        regs_.set_byte(kAH, static_cast<uint8_t>(dividend % divisor));
                    }
                } else {
                    const int16_t n = static_cast<int16_t>(dividend);
                    const int16_t d =
                        static_cast<int16_t>(divisor >= 0x80 ? divisor - 0x100 : divisor);
                    const int32_t quotient = n / d;
                    fits = quotient >= (class_.idiv_takes_most_negative ? -128 : -127) &&
                           quotient <= 127;
                    if (fits) {
                        regs_.set_byte(kAL, static_cast<uint8_t>(quotient));
                        regs_.set_byte(kAH, static_cast<uint8_t>(n % d));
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
            charge(clocks_[mod_ == 3 ? kClockCallIndirect : kClockCallIndirectMemory]);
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
            charge(clocks_[mod_ == 3 ? kClockJmpIndirect : kClockJmpIndirectMemory]);
            return;
        case 7:  // the 8086 and 8088 decode /7 as /6, PUSH
            if (!class_.group_ff_7_pushes) break;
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
            set_rm16(class_.real_mode_msw);
            charge(clocks_[kClockDescriptorTable]);
            return;
        }
    }
    unknown_opcode();
}

}  // namespace sim::x86
