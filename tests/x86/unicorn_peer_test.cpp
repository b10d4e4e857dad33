// The simulated processor against a peer: random single instructions of
// the forms it models, run on the 386 and 486 classes and on Unicorn
// (QEMU's x86 core, Debian's libunicorn, its 486 model, in real mode) from
// the same registers and memory, must leave the same registers, the same
// flags but those the instruction leaves undefined, the same memory and
// the same exception.
//
// Unicorn 2.0.1's own defects are kept out of the way: FF /3 and FF /5
// with a register operand abort it, and it lacks the F6/F7 /1 alias of
// TEST, so neither is drawn; it escalates a second divide error into a
// double fault, so each exception gets a fresh engine; and memory is
// compared after the run (its memory hooks are not used).
#include <gtest/gtest.h>
#include <unicorn/unicorn.h>

#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "sim/x86/alu.h"
#include "x86/processor_runner.h"

namespace {

using namespace sim::x86;

constexpr uint32_t kMegabyte = 0x100000;
constexpr uint32_t kSegmentBytes = 0x10000;
constexpr unsigned kInstructionsPerClass = 20000;
constexpr unsigned kFailuresShown = 8;
// Unicorn's steps for one instruction: a repeated string instruction's
// elements (CX is drawn below 8).
constexpr unsigned kMaxSteps = 16;
constexpr uint32_t kSeed = 0x4B4F5256;  // fixed: every run draws the same instructions
// Where each exception's vector leads (the IVT is set so): F000:number.
constexpr uint16_t kHandlerSegment = 0xF000;
constexpr uint8_t kNoException = 0xFF;
constexpr uint32_t kComparedFlags =
    kFlagCF | kFlagPF | kFlagAF | kFlagZF | kFlagSF | kFlagOF | kFlagDF;

// What a drawn instruction leaves undefined in FLAGS.
// AF after the logical operations of the ALU rows and group 1.
uint32_t alu_undefined(unsigned alu) {
    return alu == kAluOr || alu == kAluAnd || alu == kAluXor ? kFlagAF : 0;
}
constexpr uint32_t kUndefinedNone = 0;
constexpr uint32_t kUndefinedAll = kArithmeticFlags;

struct Drawn {
    std::vector<uint8_t> bytes;
    uint32_t undefined_flags = kUndefinedNone;
    bool sets_cx = false;  // a repeated string instruction: CX drawn small
};

// The instruction forms drawn, by the first opcode byte.
class InstructionDrawer {
public:
    explicit InstructionDrawer(std::mt19937& random) : random_(random) {}

    Drawn draw() {
        Drawn d;
        if (chance(8)) d.bytes.push_back(kSegmentPrefixes[below(4)]);
        const unsigned kind = below(100);
        if (kind < 6) {
            draw_operand_size(d);
        } else if (kind < 12) {
            draw_string(d);
        } else if (kind < 18) {
            draw_targeted(d);
        } else {
            draw_one_byte_map(d);
        }
        // Immediates and displacements: whatever follows, then HLT. Unicorn
        // translates past the instruction it runs, and FF /3 or /5 with a
        // register operand stops it even there: no FFh among them.
        for (int i = 0; i < 6; ++i) {
            const uint8_t filler = byte();
            d.bytes.push_back(filler == 0xFF ? 0x7F : filler);
        }
        d.bytes.push_back(kHlt);
        return d;
    }

private:
    static constexpr uint8_t kSegmentPrefixes[4] = {0x26, 0x2E, 0x36, 0x3E};
    static constexpr uint8_t kHlt = 0xF4;

    unsigned below(unsigned n) { return static_cast<unsigned>(random_() % n); }
    bool chance(unsigned one_in) { return below(one_in) == 0; }
    uint8_t byte() { return static_cast<uint8_t>(random_()); }
    uint8_t modrm(uint8_t reg) { return static_cast<uint8_t>((byte() & 0xC7) | (reg << 3)); }

    void draw_one_byte_map(Drawn& d) {
        for (;;) {
            const uint8_t op = byte();
            const uint8_t reg = static_cast<uint8_t>(below(8));
            if (op < 0x40 && (op & 7) < 6) {  // the ALU rows
                d.bytes.push_back(op);
                d.undefined_flags = alu_undefined(op >> 3);
                return;
            }
            const bool short_jump =
                (op >= 0x70 && op <= 0x7F) || (op >= 0xE0 && op <= 0xE3) || op == 0xEB;
            if (short_jump || op == 0xE8 || op == 0xE9) {
                // Not into its own bytes: a jump there stops Unicorn 2.0.1
                // with a fatal translator error.
                d.bytes.push_back(op);
                if (short_jump) {
                    d.bytes.push_back(static_cast<uint8_t>(byte() & 0x7F));
                } else {
                    d.bytes.insert(d.bytes.end(), {byte(), static_cast<uint8_t>(byte() & 0x7F)});
                }
                return;
            }
            if ((op >= 0x40 && op <= 0x5F) || (op >= 0x90 && op <= 0x99) ||
                (op >= 0xB0 && op <= 0xBF) || op == 0x68 || op == 0x6A || op == 0x9E ||
                op == 0x9F || op == 0xA8 || op == 0xA9 || op == 0xC3 || op == 0xD6 || op == 0xD7 ||
                op == 0xF5 || op == 0xF8 || op == 0xF9 || op == 0xFC || op == 0xFD || op == 0xC2) {
                d.bytes.push_back(op);
                return;
            }
            switch (op) {
                case 0x27:
                case 0x2F:  // DAA, DAS
                    d.bytes.push_back(op);
                    d.undefined_flags = kFlagOF;
                    return;
                case 0x37:
                case 0x3F:  // AAA, AAS
                    d.bytes.push_back(op);
                    d.undefined_flags = kFlagOF | kFlagSF | kFlagZF | kFlagPF;
                    return;
                case 0xD4:  // AAM with a base not 0 (AAM 0 among the exceptions below)
                case 0xD5:
                    d.bytes.push_back(op);
                    d.bytes.push_back(static_cast<uint8_t>(op == 0xD4 && chance(20) ? 0 : byte()));
                    d.undefined_flags = kFlagOF | kFlagAF | kFlagCF;
                    return;
                case 0x69:
                case 0x6B:  // IMUL reg, r/m, imm
                    d.bytes.insert(d.bytes.end(), {op, byte()});
                    d.undefined_flags = kFlagSF | kFlagZF | kFlagAF | kFlagPF;
                    return;
                case 0x80:
                case 0x81:
                case 0x82:
                case 0x83:
                    d.bytes.insert(d.bytes.end(), {op, modrm(reg)});
                    d.undefined_flags = alu_undefined(reg);
                    return;
                case 0x84:
                case 0x85:
                    d.bytes.insert(d.bytes.end(), {op, byte()});
                    d.undefined_flags = kFlagAF;
                    return;
                case 0x86:
                case 0x87:
                case 0x88:
                case 0x89:
                case 0x8A:
                case 0x8B:
                    d.bytes.insert(d.bytes.end(), {op, byte()});
                    return;
                case 0x8C:  // ES..GS, and 6-7 refused
                    d.bytes.insert(d.bytes.end(), {op, modrm(reg)});
                    return;
                case 0x8D:  // LEA (the register form refused)
                    d.bytes.insert(d.bytes.end(), {op, byte()});
                    return;
                case 0x8E:  // not CS
                    d.bytes.insert(d.bytes.end(),
                                   {op, modrm(reg == kCS ? static_cast<uint8_t>(kDS) : reg)});
                    return;
                case 0x8F:  // /0 (Unicorn runs every /r as POP)
                    d.bytes.insert(d.bytes.end(), {op, modrm(0)});
                    return;
                case 0xC6:
                case 0xC7:  // /0, and /1-6 refused
                    d.bytes.insert(d.bytes.end(), {op, modrm(chance(4) && reg != 7 ? reg : 0)});
                    return;
                case 0xC0:
                case 0xC1:
                case 0xD0:
                case 0xD1:
                case 0xD2:
                case 0xD3:
                    d.bytes.insert(d.bytes.end(), {op, modrm(reg)});
                    // OF is defined for a count of 1 only, AF never for shifts.
                    d.undefined_flags = kFlagOF | (reg >= kShiftShl ? kFlagAF : 0);
                    if (op == 0xD0 || op == 0xD1)
                        d.undefined_flags = reg >= kShiftShl ? kFlagAF : kUndefinedNone;
                    return;
                case 0xF6:
                case 0xF7: {
                    if (reg == 1) continue;  // TEST's alias: not in Unicorn
                    d.bytes.insert(d.bytes.end(), {op, modrm(reg)});
                    if (reg == 0) d.undefined_flags = kFlagAF;
                    if (reg == 4 || reg == 5)
                        d.undefined_flags = kFlagSF | kFlagZF | kFlagAF | kFlagPF;
                    if (reg >= 6) d.undefined_flags = kUndefinedAll;
                    return;
                }
                case 0xFE:
                    d.bytes.insert(d.bytes.end(), {op, modrm(static_cast<uint8_t>(below(2)))});
                    return;
                case 0xFF: {
                    const uint8_t m = modrm(reg == 7 ? 6 : reg);
                    // FF /3 and /5 with a register operand abort Unicorn;
                    // with a memory operand they load CS, whose base it
                    // sets right only for multiples of 1000h.
                    if (reg == 3 || reg == 5) continue;
                    d.bytes.insert(d.bytes.end(), {op, m});
                    return;
                }
                default:
                    continue;
            }
        }
    }

    // The 32-bit register forms the model has (66h).
    void draw_operand_size(Drawn& d) {
        d.bytes.push_back(0x66);
        const uint8_t reg = static_cast<uint8_t>(below(8));
        const uint8_t register_form = static_cast<uint8_t>(0xC0 | modrm(reg));
        switch (below(7)) {
            case 0: {
                const uint8_t op = static_cast<uint8_t>((below(8) << 3) | (chance(2) ? 1 : 3));
                d.bytes.insert(d.bytes.end(), {op, register_form});
                d.undefined_flags = alu_undefined(op >> 3);
                return;
            }
            case 1:
                d.bytes.push_back(static_cast<uint8_t>((below(8) << 3) | 5));
                if (((d.bytes.back() >> 3) & 7) == kAluOr ||
                    ((d.bytes.back() >> 3) & 7) == kAluAnd ||
                    ((d.bytes.back() >> 3) & 7) == kAluXor)
                    d.undefined_flags = kFlagAF;
                return;
            case 2:
                d.bytes.push_back(static_cast<uint8_t>(0x40 + below(0x20)));  // INC DEC PUSH POP
                return;
            case 3:
                d.bytes.insert(d.bytes.end(),
                               {static_cast<uint8_t>(chance(2) ? 0x81 : 0x83), register_form});
                d.undefined_flags = alu_undefined(reg);
                return;
            case 4:
                d.bytes.insert(d.bytes.end(),
                               {static_cast<uint8_t>(chance(2) ? 0x89 : 0x8B), register_form});
                return;
            case 5:
                d.bytes.push_back(static_cast<uint8_t>(0xB8 + below(8)));
                return;
            default: {
                const uint8_t ops[3] = {0xC1, 0xD1, 0xD3};
                const uint8_t op = ops[below(3)];
                d.bytes.insert(d.bytes.end(), {op, register_form});
                d.undefined_flags = kFlagOF | (reg >= kShiftShl ? kFlagAF : 0);
                if (op == 0xD1) d.undefined_flags = reg >= kShiftShl ? kFlagAF : kUndefinedNone;
                return;
            }
        }
    }

    void draw_string(Drawn& d) {
        const uint8_t ops[10] = {0xA4, 0xA5, 0xA6, 0xA7, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF};
        if (chance(2)) {
            d.bytes.push_back(chance(2) ? 0xF3 : 0xF2);
            d.sets_cx = true;
        }
        d.bytes.push_back(ops[below(10)]);
    }

    // The forms where the classes part ways: segment registers 4-7,
    // C6/C7/8F with reg not 0, LOCK, the decimal adjusts after a borrow.
    void draw_targeted(Drawn& d) {
        const uint8_t reg = static_cast<uint8_t>(4 + below(4));
        switch (below(5)) {
            case 0:
                d.bytes.insert(d.bytes.end(),
                               {static_cast<uint8_t>(chance(2) ? 0x8C : 0x8E), modrm(reg)});
                return;
            case 1: {
                // (Not /7, which Unicorn decodes as XABORT and XBEGIN.)
                d.bytes.insert(d.bytes.end(), {static_cast<uint8_t>(chance(2) ? 0xC6 : 0xC7),
                                               modrm(static_cast<uint8_t>(1 + below(6)))});
                return;
            }
            case 2: {
                // LOCK before an ALU operation into memory (Unicorn checks
                // no LOCK: the refused ones are in the class rules' table).
                const uint8_t op = static_cast<uint8_t>((below(7) << 3) | below(2));
                d.bytes.insert(d.bytes.end(), {0xF0, op, static_cast<uint8_t>(byte() & 0xBF)});
                d.undefined_flags = alu_undefined(op >> 3);
                return;
            }
            case 3:
                d.bytes.push_back(chance(2) ? 0x2F : 0x27);
                d.undefined_flags = kFlagOF;
                return;
            default:
                d.bytes.push_back(chance(2) ? 0x3F : 0x37);
                d.undefined_flags = kFlagOF | kFlagSF | kFlagZF | kFlagPF;
                return;
        }
    }

    std::mt19937& random_;
};

constexpr uint8_t InstructionDrawer::kSegmentPrefixes[4];
constexpr uint8_t InstructionDrawer::kHlt;

struct State {
    uint32_t gpr[8];
    uint16_t seg[6];
    uint16_t ip;
    uint32_t flags;
};

const int kUnicornGpr[8] = {UC_X86_REG_EAX, UC_X86_REG_ECX, UC_X86_REG_EDX, UC_X86_REG_EBX,
                            UC_X86_REG_ESP, UC_X86_REG_EBP, UC_X86_REG_ESI, UC_X86_REG_EDI};
const int kUnicornSeg[6] = {UC_X86_REG_ES, UC_X86_REG_CS, UC_X86_REG_SS,
                            UC_X86_REG_DS, UC_X86_REG_FS, UC_X86_REG_GS};
const char* const kGprNames[8] = {"eax", "ecx", "edx", "ebx", "esp", "ebp", "esi", "edi"};
const char* const kSegNames[6] = {"es", "cs", "ss", "ds", "fs", "gs"};

// The reference: a Unicorn engine with the whole 1 MB mapped, its
// interrupts reported instead of taken.
class Reference {
public:
    Reference() {
        EXPECT_EQ(uc_open(UC_ARCH_X86, UC_MODE_16, &uc_), UC_ERR_OK);
        EXPECT_EQ(uc_ctl_set_cpu_model(uc_, UC_CPU_X86_486), UC_ERR_OK);
        EXPECT_EQ(uc_mem_map(uc_, 0, kMegabyte, UC_PROT_ALL), UC_ERR_OK);
        EXPECT_EQ(uc_hook_add(uc_, &hook_, UC_HOOK_INTR, reinterpret_cast<void*>(&on_interrupt),
                              this, 1, 0),
                  UC_ERR_OK);
    }
    ~Reference() { uc_close(uc_); }
    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;

    // Memory, and no translation of code it held before.
    void load_memory(const uint8_t* memory, uint32_t address, uint32_t bytes) {
        uc_mem_write(uc_, address, memory + address, bytes);
        uc_ctl_remove_cache(uc_, address, address + bytes);
    }
    void read_memory(uint8_t* into, uint32_t address, uint32_t bytes) {
        uc_mem_read(uc_, address, into, bytes);
    }

    // Runs one instruction from `state`; returns the exception it raised
    // (kNoException for none) and leaves the registers in `state`.
    uint8_t run(State& state, bool repeated) {
        for (int i = 0; i < 8; ++i) uc_reg_write(uc_, kUnicornGpr[i], &state.gpr[i]);
        for (int i = 0; i < 6; ++i) {
            const uint32_t value = state.seg[i];
            uc_reg_write(uc_, kUnicornSeg[i], &value);
        }
        uint32_t flags = state.flags | 0x2;
        uc_reg_write(uc_, UC_X86_REG_EFLAGS, &flags);
        interrupt_ = kNoException;
        // In 16-bit mode Unicorn takes the start as IP within CS. It runs
        // a repeated string instruction one element per step: steps until
        // IP leaves it.
        uc_err err = UC_ERR_OK;
        for (unsigned step = 0; step < kMaxSteps; ++step) {
            err = uc_emu_start(uc_, state.ip, UINT64_MAX, 0, 1);
            uint16_t ip = 0;
            uc_reg_read(uc_, UC_X86_REG_IP, &ip);
            if (!repeated || err != UC_ERR_OK || interrupt_ != kNoException || ip != state.ip)
                break;
        }
        for (int i = 0; i < 8; ++i) uc_reg_read(uc_, kUnicornGpr[i], &state.gpr[i]);
        for (int i = 0; i < 6; ++i) {
            uint32_t value = 0;
            uc_reg_read(uc_, kUnicornSeg[i], &value);
            state.seg[i] = static_cast<uint16_t>(value);
        }
        // (EIP reads as CS's base plus IP in 16-bit mode.)
        uint16_t ip = 0;
        uc_reg_read(uc_, UC_X86_REG_IP, &ip);
        state.ip = ip;
        uc_reg_read(uc_, UC_X86_REG_EFLAGS, &state.flags);
        if (err == UC_ERR_INSN_INVALID) return kInvalidOpcodeInterrupt;
        EXPECT_EQ(err, UC_ERR_OK) << uc_strerror(err);
        return interrupt_;
    }

private:
    static void on_interrupt(uc_engine* uc, uint32_t number, void* self) {
        static_cast<Reference*>(self)->interrupt_ = static_cast<uint8_t>(number);
        uc_emu_stop(uc);
    }

    uc_engine* uc_ = nullptr;
    uc_hook hook_ = 0;
    uint8_t interrupt_ = kNoException;
};

// Our processor on a bench machine.
class Subject {
public:
    explicit Subject(sim::CpuClass cpu) : bench_(cpu) {}
    uint8_t* memory() { return bench_.machine->memory(); }

    // As Reference::run: the exception taken is read from where the
    // processor went (each vector leads to F000:number).
    uint8_t run(State& state) {
        Registers& regs = bench_.cpu->registers();
        for (int i = 0; i < 8; ++i) regs.gpr[i] = state.gpr[i];
        for (int i = 0; i < 6; ++i) regs.seg[i] = state.seg[i];
        regs.ip = state.ip;
        regs.flags = state.flags;
        const uint16_t sp = static_cast<uint16_t>(state.gpr[kSP]);
        bench_.cpu->run(1);
        for (int i = 0; i < 8; ++i) state.gpr[i] = regs.gpr[i];
        for (int i = 0; i < 6; ++i) state.seg[i] = regs.seg[i];
        state.ip = regs.ip;
        state.flags = bench_.cpu->flags();
        const bool framed = static_cast<uint16_t>(sp - static_cast<uint16_t>(regs.gpr[kSP])) == 6;
        if (regs.seg[kCS] == kHandlerSegment && regs.ip < 0x20 && framed)
            return static_cast<uint8_t>(regs.ip);
        return kNoException;
    }

private:
    x86_test::ProcessorBench bench_;
};

std::string hex(uint32_t value) {
    std::ostringstream text;
    text << std::hex << std::uppercase << value << "h";
    return text.str();
}

std::string bytes_text(const std::vector<uint8_t>& bytes) {
    std::ostringstream text;
    for (const uint8_t b : bytes) text << hex(b) << " ";
    return text.str();
}

class UnicornPeer : public ::testing::TestWithParam<sim::CpuClass> {};

TEST_P(UnicornPeer, RandomInstructionsAgree) {
    std::mt19937 random(kSeed);
    InstructionDrawer drawer(random);
    Subject subject(GetParam());
    uint8_t* memory = subject.memory();
    // No FFh in memory either: Unicorn translates ahead from where a jump
    // lands (see the filler of InstructionDrawer::draw()).
    for (uint32_t a = 0; a < kMegabyte; ++a) {
        const uint8_t value = static_cast<uint8_t>(random());
        memory[a] = value == 0xFF ? 0x7F : value;
    }
    // The vector table: each exception's handler at F000:number.
    for (uint16_t n = 0; n < 256; ++n) {
        memory[n * 4] = static_cast<uint8_t>(n);
        memory[n * 4 + 1] = 0;
        memory[n * 4 + 2] = static_cast<uint8_t>(kHandlerSegment);
        memory[n * 4 + 3] = static_cast<uint8_t>(kHandlerSegment >> 8);
    }
    auto reference = std::make_unique<Reference>();
    reference->load_memory(memory, 0, kMegabyte);
    std::vector<uint8_t> theirs(kSegmentBytes);

    unsigned failures = 0;
    unsigned exceptions = 0;
    unsigned self_modifying = 0;
    for (unsigned n = 0; n < kInstructionsPerClass; ++n) {
        const Drawn drawn = drawer.draw();
        State start;
        for (uint32_t& r : start.gpr) r = random();
        // Segments below the 1 MB line (Unicorn maps no more), each
        // segment's 64 KB compared afterwards. Unicorn 2.0.1 puts CS's
        // base right only for a selector that is a multiple of 1000h.
        for (uint16_t& s : start.seg) s = static_cast<uint16_t>(0x1000 + random() % 0xD000);
        start.seg[kCS] = static_cast<uint16_t>((1 + random() % 14) << 12);
        const uint16_t segment = start.seg[kCS];
        start.ip = static_cast<uint16_t>(random() % (kSegmentBytes - 16));
        start.flags = random() & kComparedFlags;
        if (drawn.sets_cx) start.gpr[kCX] = (start.gpr[kCX] & 0xFFFF0000u) | (random() % 8);
        const uint32_t base = static_cast<uint32_t>(segment) << 4;
        for (size_t i = 0; i < drawn.bytes.size(); ++i)
            memory[base + start.ip + i] = drawn.bytes[i];
        reference->load_memory(memory, base, kSegmentBytes);

        State ours = start;
        State peer = start;
        const uint8_t our_exception = subject.run(ours);
        const uint8_t peer_exception = reference->run(peer, drawn.sets_cx);
        // An instruction that wrote into its own bytes stops Unicorn before
        // its IP moves: such a draw is not compared.
        if (std::memcmp(memory + base + start.ip, drawn.bytes.data(), drawn.bytes.size()) != 0) {
            ++self_modifying;
            reference->load_memory(memory, 0, kMegabyte);
            continue;
        }

        std::ostringstream problem;
        if (our_exception != peer_exception) {
            problem << " exception " << int(our_exception) << " not " << int(peer_exception);
        } else if (peer_exception == kNoException) {
            for (int i = 0; i < 8; ++i)
                if (ours.gpr[i] != peer.gpr[i])
                    problem << " " << kGprNames[i] << " " << hex(ours.gpr[i]) << " not "
                            << hex(peer.gpr[i]);
            for (int i = 0; i < 6; ++i)
                if (ours.seg[i] != peer.seg[i])
                    problem << " " << kSegNames[i] << " " << hex(ours.seg[i]) << " not "
                            << hex(peer.seg[i]);
            if (ours.ip != peer.ip) problem << " ip " << hex(ours.ip) << " not " << hex(peer.ip);
            const uint32_t flags_mask = kComparedFlags & ~drawn.undefined_flags;
            if ((ours.flags ^ peer.flags) & flags_mask)
                problem << " flags " << hex(ours.flags & flags_mask) << " not "
                        << hex(peer.flags & flags_mask);
            for (const uint16_t compared : start.seg) {
                const uint32_t at = static_cast<uint32_t>(compared) << 4;
                reference->read_memory(theirs.data(), at, kSegmentBytes);
                if (std::memcmp(memory + at, theirs.data(), kSegmentBytes) == 0) continue;
                for (uint32_t i = 0; i < kSegmentBytes; ++i) {
                    if (memory[at + i] == theirs[i]) continue;
                    problem << " [" << hex(compared) << ":" << hex(i) << "] " << hex(memory[at + i])
                            << " not " << hex(theirs[i]);
                    break;
                }
                break;
            }
        }
        if (peer_exception != kNoException) {
            ++exceptions;
            // Unicorn takes a second divide error as a double fault: a
            // fresh engine after every exception.
            reference = std::make_unique<Reference>();
            reference->load_memory(memory, 0, kMegabyte);
        }
        if (problem.str().empty()) continue;
        if (++failures <= kFailuresShown) {
            ADD_FAILURE() << "#" << n << ": " << bytes_text(drawn.bytes) << "at " << hex(segment)
                          << ":" << hex(start.ip) << " flags " << hex(start.flags) << ":"
                          << problem.str();
        }
        // Both sides start the next instruction from our memory.
        reference->load_memory(memory, 0, kMegabyte);
    }
    EXPECT_EQ(failures, 0u) << "of " << kInstructionsPerClass << " instructions";
    EXPECT_GT(exceptions, 0u) << "the drawn forms include exceptions";
    EXPECT_LT(self_modifying, kInstructionsPerClass / 100) << "nearly every draw is compared";
}

std::string class_name(const ::testing::TestParamInfo<sim::CpuClass>& info) {
    return info.param == sim::CpuClass::I386 ? "I386" : "I486";
}

INSTANTIATE_TEST_SUITE_P(Classes, UnicornPeer,
                         ::testing::Values(sim::CpuClass::I386, sim::CpuClass::I486), class_name);

}  // namespace
