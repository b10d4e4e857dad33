// The string instructions: MOVS, CMPS, STOS, LODS, SCAS and the 80186's
// INS and OUTS, with the REP, REPE and REPNE prefixes. The source is DS:SI
// (or the override), the destination always ES:DI; DF picks the direction.
#include "sim/x86/alu.h"
#include "sim/x86/clock_counts.h"
#include "sim/x86/processor.h"

namespace sim::x86 {

namespace {
constexpr uint8_t kRepNotEqual = 0xF2;
constexpr uint16_t kLastOffset = 0xFFFF;
// Clocks a repeated instruction gathers before it hands them to the
// machine's clock: the count of a long REP MOVS stays exact, and the
// machine's timer and retrace see the time pass while it runs.
constexpr uint64_t kRepeatClockBatch = 4096;

// The clocks of one element: MOVS, and INS and OUTS, take the string
// step's; STOS, LODS, CMPS and SCAS their own.
Clock string_step_clock(uint8_t op) {
    switch (op & 0xFE) {
        case 0xA6:
            return kClockStringCompare;
        case 0xAA:
            return kClockStringStore;
        case 0xAC:
            return kClockStringLoad;
        case 0xAE:
            return kClockStringScan;
        default:
            return kClockStringStep;
    }
}
}  // namespace

void Processor::string_instruction(uint8_t op) {
    uint32_t& f = regs_.flags;
    const bool word = op & 1;
    const uint16_t stride = static_cast<uint16_t>((f & kFlagDF) ? -(word ? 2 : 1) : (word ? 2 : 1));
    const uint16_t source_segment = data_segment();
    const bool repeated = repeat_ != 0;
    // CMPS and SCAS end a repeat on the zero flag.
    const bool compares = op == 0xA6 || op == 0xA7 || op == 0xAE || op == 0xAF;
    const uint32_t step_clocks = clocks_[string_step_clock(op)];
    const bool port = op >= 0x6C && op <= 0x6F;
    const bool uses_source =
        op == 0x6E || op == 0x6F || (op >= 0xA4 && op <= 0xA7) || op == 0xAC || op == 0xAD;
    const bool uses_destination = op == 0x6C || op == 0x6D || (op >= 0xA4 && op <= 0xA7) ||
                                  (op >= 0xAA && op != 0xAC && op != 0xAD);
    if (repeated) {
        charge(clocks_[kClockRepStart]);
        if (regs_.word(kCX) == 0) return;
    }
    for (;;) {
        const uint16_t si = regs_.word(kSI);
        const uint16_t di = regs_.word(kDI);
        if (port) {
            flush_clocks();
            ++outside_events_;
        }
        try {
            switch (op) {
                case 0x6C:  // INSB
                    write8(regs_.seg[kES], di, machine_.in(regs_.word(kDX)));
                    break;
                case 0x6D: {
                    const uint8_t low = machine_.in(regs_.word(kDX));
                    const uint8_t high = machine_.in(static_cast<uint16_t>(regs_.word(kDX) + 1));
                    write16(regs_.seg[kES], di, static_cast<uint16_t>(low | (high << 8)));
                    break;
                }
                case 0x6E:  // OUTSB
                    machine_.out(regs_.word(kDX), read8(source_segment, si));
                    break;
                case 0x6F: {
                    const uint16_t value = read16(source_segment, si);
                    machine_.out(regs_.word(kDX), static_cast<uint8_t>(value));
                    machine_.out(static_cast<uint16_t>(regs_.word(kDX) + 1),
                                 static_cast<uint8_t>(value >> 8));
                    break;
                }
                case 0xA4:
                    write8(regs_.seg[kES], di, read8(source_segment, si));
                    break;
                case 0xA5:
                    write16(regs_.seg[kES], di, read16(source_segment, si));
                    break;
                case 0xA6:
                    alu_sub<uint8_t>(f, read8(source_segment, si), read8(regs_.seg[kES], di), 0);
                    break;
                case 0xA7:
                    alu_sub<uint16_t>(f, read16(source_segment, si), read16(regs_.seg[kES], di), 0);
                    break;
                case 0xAA:
                    write8(regs_.seg[kES], di, regs_.byte(0));
                    break;
                case 0xAB:
                    write16(regs_.seg[kES], di, regs_.word(kAX));
                    break;
                case 0xAC:
                    regs_.set_byte(0, read8(source_segment, si));
                    break;
                case 0xAD:
                    regs_.set_word(kAX, read16(source_segment, si));
                    break;
                case 0xAE:
                    alu_sub<uint8_t>(f, regs_.byte(0), read8(regs_.seg[kES], di), 0);
                    break;
                default:
                    alu_sub<uint16_t>(f, regs_.word(kAX), read16(regs_.seg[kES], di), 0);
                    break;
            }
        } catch (const SegmentOverrun&) {
            // At a word at offset FFFFh the 286 has advanced the pointer of
            // each access it began, and CX (as captured): MOVS reads DS:SI
            // first, CMPS ES:DI.
            const bool destination_first = compares && uses_source;
            const bool source_begun = uses_source && (!destination_first || di != kLastOffset);
            const bool destination_begun =
                uses_destination && (destination_first || !uses_source || si != kLastOffset);
            if (source_begun) regs_.set_word(kSI, static_cast<uint16_t>(si + stride));
            if (destination_begun) regs_.set_word(kDI, static_cast<uint16_t>(di + stride));
            if (repeated) regs_.set_word(kCX, static_cast<uint16_t>(regs_.word(kCX) - 1));
            throw;
        }
        if (uses_source) regs_.set_word(kSI, static_cast<uint16_t>(si + stride));
        if (uses_destination) regs_.set_word(kDI, static_cast<uint16_t>(di + stride));
        charge(step_clocks);
        if (!repeated) return;
        const uint16_t count = static_cast<uint16_t>(regs_.word(kCX) - 1);
        regs_.set_word(kCX, count);
        if (count == 0) return;
        if (compares && ((repeat_ == kRepNotEqual) == ((f & kFlagZF) != 0))) return;
        if (pending_clocks_ >= kRepeatClockBatch) flush_clocks();
    }
}

}  // namespace sim::x86
