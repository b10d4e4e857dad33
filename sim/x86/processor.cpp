// The processor's run loop, its interrupt entry and the firmware entry.
#include <cstdio>

#include "sim/devices/bios_data_area.h"
#include "sim/firmware/dosbox_stubs.h"
#include "sim/firmware/services.h"
#include "sim/hex_text.h"
#include "sim/x86/clock_counts.h"
#include "sim/x86/firmware_entry.h"
#include "sim/x86/instruction_length.h"
#include "sim/x86/processor.h"

namespace sim::x86 {

namespace {

// The longest instruction the 386 and 486 accept; behind four prefixes
// every instruction fits the 286's limit (ProcessorClass::
// instruction_length_limit).
constexpr unsigned kMaxInstructionBytes = 15;
constexpr unsigned k286PrefixesWithinLimit = 4;
// The opcode and enough bytes after it to decode its length.
constexpr unsigned kLengthWindow = 6;
// The keyboard checks that answer in the zero flag.
constexpr uint8_t kKeyboardCheck = 0x01;
constexpr uint8_t kKeyboardEnhancedCheck = 0x11;

// CALL, JMP, RET, INT and IRET: they transfer control wherever they lead.
bool always_transfers(uint8_t opcode) {
    switch (opcode) {
        case 0x9A:  // CALL far
        case 0xC2:  // RET imm16
        case 0xC3:  // RET
        case 0xCA:  // RETF imm16
        case 0xCB:  // RETF
        case 0xCC:  // INT 3
        case 0xCD:  // INT imm8
        case 0xCF:  // IRET
        case 0xE8:  // CALL near
        case 0xE9:  // JMP near
        case 0xEA:  // JMP far
        case 0xEB:  // JMP short
            return true;
        default:
            return false;
    }
}

const char* exception_name(uint8_t number) {
    switch (number) {
        case kDivideErrorInterrupt:
            return "divide error";
        case kBoundInterrupt:
            return "BOUND range exceeded";
        case kInvalidOpcodeInterrupt:
            return "undefined opcode";
        case kStackFaultInterrupt:
            return "stack segment overrun";
        default:
            return "segment overrun";
    }
}

}  // namespace

Processor::Processor(Machine& machine, DosProcess& dos)
    : machine_(machine),
      gate_(machine, dos),
      mem_(machine.memory()),
      class_(processor_class(machine.config().pc.cpu)),
      dispatch_(dispatch_table(machine.config().pc.cpu)),
      clocks_(clock_table(machine.config().pc.cpu)),
      address_clocks_(address_clock_table(machine.config().pc.cpu)),
      word_clocks_(),
      word_port_one_cycle_(),
      guards_(!machine.config().pc.processor_bench),
      limit_faults_(class_.segment_limit_faults),
      through_queue_(fetches_through_byte_bus(machine.config().pc)) {
    // On a bench every address is RAM and may hold code.
    ram_top_ = guards_ ? static_cast<uint32_t>(machine.config().pc.memory_kb) * 1024u : kMegabyte;
    rom_start_ = guards_ ? kRomStart : kMegabyte;
    lowest_code_ = guards_ ? kLowestCode : 0;
    const uint8_t second_cycle = clocks_[kClockSecondBusCycle];
    const bool byte_bus = through_queue_;
    word_clocks_[0] = byte_bus ? second_cycle : 0;
    word_clocks_[1] = second_cycle;
    word_port_one_cycle_[0] = !byte_bus;
    word_port_one_cycle_[1] = false;
}

uint32_t Processor::flags() const {
    uint32_t value = (regs_.flags & class_.flags_writable & ~kFlagIF) | class_.flags_always_set;
    if (machine_.interrupt_flag().enabled()) value |= kFlagIF;
    return value;
}

void Processor::set_flags(uint32_t value) {
    regs_.flags = value & class_.flags_writable & ~kFlagIF;
    flush_clocks();
    if (value & kFlagIF) {
        machine_.interrupt_flag().on();
    } else {
        machine_.interrupt_flag().off();
    }
}

void Processor::flush_clocks() {
    if (pending_clocks_ == 0) return;
    const uint64_t clocks = pending_clocks_;
    pending_clocks_ = 0;
    flushed_clocks_ += clocks;
    machine_.spend_cycles(clocks);
}

void Processor::raise_fault(const std::string& cause) {
    if (stopped_) return;
    fault_.segment = start_cs_;
    fault_.offset = start_ip_;
    fault_.cause = cause;
    stopped_ = true;
    stop_reason_ = StopReason::Fault;
}

void Processor::unknown_opcode() {
    const uint8_t first = read8(start_cs_, start_ip_);
    const uint8_t second = read8(start_cs_, static_cast<uint16_t>(start_ip_ + 1));
    raise_fault("unknown opcode " + hex_text(first, 2) + " " + hex_text(second, 2) +
                " on this processor");
}

void Processor::code_address_fault() {
    const uint32_t address = linear(regs_.seg[kCS], regs_.ip);
    if (address >= kRomStart) return;
    // Reported at the instruction that jumped, with where it went.
    raise_fault("jump into nothing at " + hex_text(regs_.seg[kCS], 4) + ":" +
                hex_text(regs_.ip, 4));
}

void Processor::far_jump(uint16_t segment, uint16_t offset) {
    regs_.seg[kCS] = segment;
    regs_.ip = offset;
    check_code_address();
    if (!machine_.interrupt_table().hooked().empty()) enter_hooked_vector();
}

StopReason Processor::run(uint64_t limit) {
    stopped_ = false;
    stop_reason_ = StopReason::InstructionLimit;
    const uint64_t start = instructions_;
    run_end_ = limit > UINT64_MAX - start ? UINT64_MAX : start + limit;
    // The count of steps lives in a register; a port loop run in one step
    // (several instructions) stops the inner loop to have it counted again.
    uint64_t done = 0;
    for (;;) {
        // The class's accounting and the counting of opcodes (a bench's and
        // a test's) are decided once a run, not each instruction.
        if (through_queue_) {
            if (opcode_counts_ != nullptr) {
                run_steps_through_queue<true>(done, limit);
            } else {
                run_steps_through_queue<false>(done, limit);
            }
        } else if (opcode_counts_ != nullptr) {
            run_steps<true>(done, limit);
        } else {
            run_steps<false>(done, limit);
        }
        if (!recount_) break;
        recount_ = false;
        stopped_ = false;
        done = instructions_ - start;
    }
    flush_clocks();
    return stopped_ ? stop_reason_ : StopReason::InstructionLimit;
}

template <bool kCounting>
void Processor::run_steps(uint64_t& done, uint64_t limit) {
    for (; done < limit && !stopped_; ++done) {
        step<kCounting>();
        if (pending_clocks_ >= kClockBatch) flush_clocks();
    }
}

template <bool kCounting>
void Processor::run_steps_through_queue(uint64_t& done, uint64_t limit) {
    for (; done < limit && !stopped_; ++done) {
        step_through_queue<kCounting>();
        if (pending_clocks_ >= kClockBatch) flush_clocks();
    }
}

// An instruction transferred control when it left CS:IP anywhere but at the
// instruction after it, or when it is one that always does (a jump to the
// next instruction empties the queue as any jump does). A conditional jump
// taken to the next instruction is taken for one not taken.
template <bool kCounting>
void Processor::step_through_queue() {
    const uint16_t segment = regs_.seg[kCS];
    uint8_t opcode = 0;
    const unsigned length = queued_instruction_length(opcode);
    const uint16_t next = static_cast<uint16_t>(regs_.ip + length);
    charge(queue_.take(length));
    const uint64_t before = flushed_clocks_ + pending_clocks_;
    step<kCounting>();
    const bool transferred =
        regs_.ip != next || regs_.seg[kCS] != segment || always_transfers(opcode);
    queue_.fill(flushed_clocks_ + pending_clocks_ - before, transferred);
}

// The length of the instruction at CS:IP with its prefixes, and its opcode.
unsigned Processor::queued_instruction_length(uint8_t& opcode) const {
    uint8_t code[kLengthWindow];
    unsigned prefixes = 0;
    for (;;) {
        opcode = code_byte(static_cast<uint16_t>(prefixes));
        const bool prefix = dispatch_[opcode] == &run_row<&Processor::op_prefix>;
        if (!prefix || prefixes == kMaxInstructionBytes) break;
        ++prefixes;
    }
    for (unsigned i = 0; i < kLengthWindow; ++i)
        code[i] = code_byte(static_cast<uint16_t>(prefixes + i));
    return prefixes + instruction_length(code);
}

// In line in each run loop: with the queue's loop calling it too, the
// compiler would otherwise call it out of line from the plain loop as well.
template <bool kCounting>
[[gnu::always_inline]] inline void Processor::step() {
    start_cs_ = regs_.seg[kCS];
    start_ip_ = regs_.ip;
    start_sp_ = regs_.word(kSP);
    ++instructions_;
    // The trap flag as the instruction starts: set, the processor takes
    // INT 1 after it, unless the instruction itself entered an interrupt
    // (which clears TF) or loaded SS (the next instruction runs first).
    const bool trap = (regs_.flags & kFlagTF) != 0;
    if (trap) no_trap_ = false;
    try {
        decode_and_execute<kCounting>();
    } catch (const SegmentOverrun& overrun) {
        // The instruction did not happen: only SP can have moved before
        // the access that overran.
        regs_.set_word(kSP, start_sp_);
        clear_prefixes();
        exception_or_shutdown(overrun.number, true);
        return;
    }
    if (trap && !no_trap_ && !stopped_) exception_or_shutdown(kSingleStepInterrupt, false);
}

// An exception taken outside an instruction: one whose own pushes overrun
// the stack segment (SP 1) leaves the processor nothing to do but shut down.
void Processor::exception_or_shutdown(uint8_t number, bool restart) {
    try {
        exception(number, restart);
    } catch (const SegmentOverrun&) {
        raise_fault("interrupt " + hex_text(number, 2) +
                    "h with SP at the end of the stack segment: the processor shuts down");
    }
}

// The length of the instruction whose opcode was just fetched.
unsigned Processor::instruction_length_at(uint8_t opcode) const {
    uint8_t code[kLengthWindow];
    code[0] = opcode;
    for (unsigned i = 1; i < kLengthWindow; ++i)
        code[i] = mem_[linear(regs_.seg[kCS], static_cast<uint16_t>(regs_.ip + i - 1))];
    return instruction_length(code);
}

// Most instructions have no prefix: the dispatch table sends them on, with
// no LOCK to check and no length to limit. A prefix byte's row
// (op_prefix) goes the long way, kept out of line so that this path needs
// no stack frame.
template <bool kCounting>
void Processor::decode_and_execute() {
    const uint8_t opcode = fetch8();
    if (kCounting) count_unprefixed(opcode);
    execute(opcode);
}

// A prefixed instruction is counted under its opcode by decode_prefixed.
void Processor::count_unprefixed(uint8_t opcode) {
    if (dispatch_[opcode] != &run_row<&Processor::op_prefix>) ++opcode_counts_[opcode];
}

// Between instructions no prefix is in force; only a prefixed instruction
// sets one, and it is cleared when that instruction ends.
[[gnu::noinline]] void Processor::op_prefix(uint8_t first) {
    decode_prefixed(first);
    clear_prefixes();
}

void Processor::clear_prefixes() {
    segment_override_ = -1;
    repeat_ = 0;
    locked_ = false;
}

void Processor::decode_prefixed(uint8_t first) {
    for (unsigned length = 1;; ++length) {
        if (length > kMaxInstructionBytes) {
            // Nothing but prefixes: the 286 and later stop such a run at
            // their instruction length limit; the 8086 would fetch them for
            // ever, so it is a fault on every class.
            raise_fault("more than " + std::to_string(kMaxInstructionBytes) +
                        " prefix bytes in a row");
            return;
        }
        const uint8_t opcode = length == 1 ? first : fetch8();
        if ((opcode & 0xE7) != 0x26 && (opcode & 0xFC) != 0xF0) {
            if (opcode_counts_ != nullptr) ++opcode_counts_[opcode];
            // The 286 refuses an instruction longer than 10 bytes, which
            // only a run of prefixes can make.
            if (length > k286PrefixesWithinLimit && class_.instruction_length_limit != 0 &&
                length - 1 + instruction_length_at(opcode) > class_.instruction_length_limit) {
                segment_overrun(false);
            }
            // The 386 and later refuse LOCK before an instruction that
            // cannot lock its memory operand.
            if (locked_ && class_.checks_lock_target && !lock_allowed(opcode)) {
                undefined_opcode();
                return;
            }
            execute(opcode);
            return;
        }
        charge(clocks_[kClockPrefix]);
        switch (opcode) {
            case 0x26:
                segment_override_ = kES;
                continue;
            case 0x2E:
                segment_override_ = kCS;
                continue;
            case 0x36:
                segment_override_ = kSS;
                continue;
            case 0x3E:
                segment_override_ = kDS;
                continue;
            case 0xF1:
                if (!class_.f1_is_lock) break;
                [[fallthrough]];
            case 0xF0:
                locked_ = true;  // LOCK: one bus master, nothing to lock
                continue;
            case 0xF2:
            case 0xF3:
                repeat_ = opcode;
                continue;
            default:
                break;
        }
        if (opcode_counts_ != nullptr) ++opcode_counts_[opcode];
        execute(opcode);
        return;
    }
}

CpuRegisters Processor::service_registers() const {
    CpuRegisters service;
    service.ax = regs_.word(kAX);
    service.bx = regs_.word(kBX);
    service.cx = regs_.word(kCX);
    service.dx = regs_.word(kDX);
    service.si = regs_.word(kSI);
    service.di = regs_.word(kDI);
    service.ds = regs_.seg[kDS];
    service.es = regs_.seg[kES];
    service.carry = (regs_.flags & kFlagCF) != 0;
    return service;
}

void Processor::take_service_registers(const CpuRegisters& service) {
    regs_.set_word(kAX, service.ax);
    regs_.set_word(kBX, service.bx);
    regs_.set_word(kCX, service.cx);
    regs_.set_word(kDX, service.dx);
    regs_.set_word(kSI, service.si);
    regs_.set_word(kDI, service.di);
    regs_.seg[kDS] = service.ds;
    regs_.seg[kES] = service.es;
}

// INT n: the processor pushes FLAGS, CS and IP, clears IF and TF and
// enters the handler the vector names.
void Processor::software_interrupt(uint8_t number) {
    charge(clocks_[kClockInt]);
    flush_clocks();
    if (guards_ && !gate_.check_vector(number)) {
        raise_fault(machine_.faults().back().description);
        return;
    }
    enter_interrupt(machine_.vector(number), regs_.seg[kCS], regs_.ip);
}

void Processor::enter_interrupt(FarPointer handler, uint16_t return_segment,
                                uint16_t return_offset) {
    // The vector's two words (at an even address).
    charge(2u * word_clocks_[0]);
    push16(static_cast<uint16_t>(flags()));
    push16(return_segment);
    push16(return_offset);
    regs_.flags &= ~kFlagTF;
    no_trap_ = true;
    machine_.interrupt_flag().off();
    far_jump(handler.segment, handler.offset);
}

// An exception the processor raises itself. A fault (`restart`) returns to
// the instruction that raised it, a trap to the one after it. A fault whose
// handler is a bare IRET (the BIOS's for the vectors it does not serve)
// would run the instruction again for ever: on a PC that is a machine
// fault.
void Processor::exception(uint8_t number, bool restart) {
    charge(clocks_[kClockInt]);
    flush_clocks();
    const FarPointer handler = machine_.vector(number);
    if (restart && guards_ && mem_[linear(handler.segment, handler.offset)] == kIretOpcode) {
        const uint8_t first = read8(start_cs_, start_ip_);
        const uint8_t second = read8(start_cs_, static_cast<uint16_t>(start_ip_ + 1));
        raise_fault("interrupt " + hex_text(number, 2) + "h (" + exception_name(number) + ", " +
                    hex_text(first, 2) + " " + hex_text(second, 2) +
                    ") returns to the instruction through a bare IRET: it would run for ever");
        return;
    }
    if (restart) {
        regs_.seg[kCS] = start_cs_;
        regs_.ip = start_ip_;
    }
    enter_interrupt(handler, regs_.seg[kCS], regs_.ip);
}

// A quotient too wide or a zero divisor: the 8086 and 8088 return after
// the instruction, the later classes to it.
void Processor::divide_error() {
    exception(kDivideErrorInterrupt, class_.exceptions_restart);
}

// An encoding the class does not define: INT 6 from the 80186 on. On the
// 8086 and 8088 every byte decodes to something; the forms left here are
// those the model does not know.
void Processor::undefined_opcode() {
    if (!class_.undefined_opcode_traps) {
        unknown_opcode();
        return;
    }
    exception(kInvalidOpcodeInterrupt, true);
}

void Processor::segment_overrun(bool stack) const {
    // The 286 reports every overrun as interrupt 13 (as captured); the 386
    // and later report the stack's as 12.
    const uint8_t number =
        stack && class_.has_80386_instructions ? kStackFaultInterrupt : kSegmentOverrunInterrupt;
    throw SegmentOverrun{number};
}

// A far transfer (INT, CALL FAR, JMP FAR) to where a vector leads that
// resident software the machine models as a hook has taken: the resident
// code's answer is the hook's. The hook answers from the registers and the
// call returns as from an interrupt handler (IRET, the carry in FLAGS); a
// hook that passes the call on lets the code at the vector run. A vector
// that still leads to a firmware entry is left to it: the entry runs the
// hooks in front of the firmware routine, once.
void Processor::enter_hooked_vector() {
    const uint16_t segment = regs_.seg[kCS];
    const uint16_t offset = regs_.ip;
    if (at_firmware_entry()) return;
    for (const uint8_t number : machine_.interrupt_table().hooked()) {
        const FarPointer handler = machine_.vector(number);
        if (handler.segment != segment || handler.offset != offset) continue;
        if (run_hooks(number)) {
            // The call costs what the machine charges a service.
            const uint32_t int_and_iret = clocks_[kClockInt] + clocks_[kClockIret];
            if (gate_.service_call_cycles() > int_and_iret)
                charge(gate_.service_call_cycles() - int_and_iret);
            const uint16_t return_offset = pop16();
            const uint16_t return_segment = pop16();
            const uint16_t pushed = pop16();
            charge(clocks_[kClockIret]);
            set_flags((regs_.flags & 0xFFFF0000u & ~kFlagCF) | (pushed & ~kFlagCF) |
                      (regs_.flags & kFlagCF));
            regs_.seg[kCS] = return_segment;
            regs_.ip = return_offset;
        }
        return;
    }
}

bool Processor::at_firmware_entry() const {
    const uint16_t cs = regs_.seg[kCS];
    uint16_t at = regs_.ip;
    const bool dosbox = machine_.config().pc.bios == BiosKind::Dosbox;
    // Some of DOSBox's stubs enable interrupts before their callback.
    if (dosbox && mem_[linear(cs, at)] == kStiOpcode) ++at;
    if (mem_[linear(cs, at)] != kFirmwareEntryOpcode) return false;
    const uint8_t modrm = mem_[linear(cs, static_cast<uint16_t>(at + 1))];
    return modrm == kFirmwareEntryModrm || (dosbox && modrm == kDosboxCallbackModrm);
}

// Runs the hooks of `number` on the registers; true when one answered (the
// registers and the carry are then the hook's).
bool Processor::run_hooks(uint8_t number) {
    if (machine_.interrupt_table().hooks(number).empty()) return false;
    flush_clocks();
    CpuRegisters service = service_registers();
    if (!gate_.resident_hooks(number, service)) return false;
    take_service_registers(service);
    regs_.flags = (regs_.flags & ~kFlagCF) | (service.carry ? kFlagCF : 0);
    if (gate_.dos().ended) {
        stopped_ = true;
        stop_reason_ = StopReason::ProcessEnded;
    }
    return true;
}

// FE 38 and a callback number, on a PC whose BIOS is DOSBox's: the
// emulator's own instruction, which runs the service of the stub's
// interrupt and goes on to the IRET after it, as the firmware entry does.
void Processor::execute_dosbox_callback() {
    const uint16_t callback = fetch16();
    uint8_t number = 0;
    if (!interrupt_of_dosbox_callback(callback, number)) {
        raise_fault("DOSBox callback " + hex_text(callback, 4) + "h is not modelled");
        return;
    }
    execute_firmware_entry(number);
}

// FE F8 nn: the firmware routine for interrupt nn answers from the
// registers; its carry goes into the FLAGS image the INT pushed, which the
// IRET after the entry restores. The whole call (INT, entry, IRET) costs
// what the machine charges a firmware service.
void Processor::execute_firmware_entry(uint8_t number) {
    const uint32_t int_and_iret = clocks_[kClockInt] + clocks_[kClockIret];
    if (gate_.service_call_cycles() > int_and_iret)
        charge(gate_.service_call_cycles() - int_and_iret);
    flush_clocks();
    CpuRegisters service = service_registers();
    const uint16_t flags_at = static_cast<uint16_t>(regs_.word(kSP) + 4);
    uint16_t pushed_flags = read16(regs_.seg[kSS], flags_at);
    service.carry = (pushed_flags & kFlagCF) != 0;
    const uint8_t function = reg_high(service.ax);
    const size_t faults = machine_.faults().size();
    if (!gate_.firmware_entry(number, service)) {
        // Reported at the program's INT instruction, whose return address
        // the entry finds on the stack.
        start_cs_ = read16(regs_.seg[kSS], static_cast<uint16_t>(regs_.word(kSP) + 2));
        start_ip_ = static_cast<uint16_t>(read16(regs_.seg[kSS], regs_.word(kSP)) - 2);
        // cppcheck-suppress knownConditionTrueFalse ; the gate records its faults on the machine
        raise_fault(machine_.faults().size() > faults
                        ? machine_.faults().back().description
                        : "INT " + hex_text(number, 2) + "h not answered");
        return;
    }
    take_service_registers(service);
    if (number == kKeyboardInterrupt &&
        (function == kKeyboardCheck || function == kKeyboardEnhancedCheck)) {
        // The keyboard routine reports "no key" as carry; the BIOS answers
        // in the zero flag and leaves the carry as it was.
        pushed_flags =
            static_cast<uint16_t>((pushed_flags & ~kFlagZF) | (service.carry ? kFlagZF : 0));
    } else {
        pushed_flags =
            static_cast<uint16_t>((pushed_flags & ~kFlagCF) | (service.carry ? kFlagCF : 0));
    }
    write16(regs_.seg[kSS], flags_at, pushed_flags);
    if (gate_.dos().ended) {
        stopped_ = true;
        stop_reason_ = StopReason::ProcessEnded;
    }
}

}  // namespace sim::x86
