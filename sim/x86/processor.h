// A real-mode x86 processor of the class the machine describes (8088 to
// 486), executing a program out of the machine's memory.
//
// Memory is the machine's 1 MB (writes to the ROM are ignored); every IN and
// OUT goes through the machine's port dispatch, so each device sees the
// accesses in program order and charges its bus time; every instruction
// charges its clock count (clock_counts.h) to the virtual clock. The
// interrupt flag is the machine's, so the timer tick runs exactly while the
// program lets it. A software interrupt goes through its vector as on the
// real machine; at a firmware entry (firmware_entry.h) the machine's
// firmware routine answers it. Resident software the machine models as an
// interrupt hook answers its interrupt before the vector is looked at.
//
// The exceptions are the chips': a divide error (and AAM 0) is INT 0, the
// 8086 returning after the instruction and the later classes to it; an
// encoding the class does not define is INT 6 from the 80186 on (the 8086
// and 8088 run their undocumented aliases instead); BOUND out of range is
// INT 5; the trap flag takes INT 1 after the next instruction; a word at
// offset FFFFh is interrupt 13 (12 for the stack on the 386 and later)
// from the 286 on, where the 8086 and 80186 wrap to offset 0.
//
// The processor stops when the program ends (INT 21h AH=4Ch, INT 20h), at a
// machine fault (a form the model does not know, a jump out of memory, an
// interrupt nothing answers, an exception whose handler is a bare IRET
// back to the instruction, which would run for ever), or after a given
// number of instructions. On a processor bench (MachineConfig's
// processor_bench) the guards against a jump or an INT into the vector
// table are off.
#pragma once

#include <cstdint>
#include <string>

#include "sim/devices/bios_data_area.h"
#include "sim/firmware/firmware_gate.h"
#include "sim/machine.h"
#include "sim/x86/opcode_rows.h"
#include "sim/x86/opcodes.h"
#include "sim/x86/prefetch_queue.h"
#include "sim/x86/processor_class.h"
#include "sim/x86/registers.h"

namespace sim::x86 {

// Halted: HLT with interrupts off on a processor bench, where nothing can
// interrupt it (on a PC that is a fault: the machine would hang).
enum class StopReason : uint8_t { InstructionLimit, ProcessEnded, Fault, Halted };

struct ProcessorFault {
    uint16_t segment = 0;  // CS:IP of the instruction that faulted
    uint16_t offset = 0;
    std::string cause;
};

// The interrupts the processor raises itself.
constexpr uint8_t kDivideErrorInterrupt = 0x00;
constexpr uint8_t kSingleStepInterrupt = 0x01;
constexpr uint8_t kBoundInterrupt = 0x05;
constexpr uint8_t kInvalidOpcodeInterrupt = 0x06;
constexpr uint8_t kStackFaultInterrupt = 0x0C;
constexpr uint8_t kSegmentOverrunInterrupt = 0x0D;

class Processor {
public:
    // Runs the program `dos` stands for on `machine`; both outlive it.
    Processor(Machine& machine, DosProcess& dos);
    Processor(const Processor&) = delete;
    Processor& operator=(const Processor&) = delete;

    Registers& registers() { return regs_; }
    const Registers& registers() const { return regs_; }
    // FLAGS as PUSHF stores them (IF included).
    uint32_t flags() const;

    // Runs until the program ends, a fault, or `limit` instructions.
    StopReason run(uint64_t limit);
    const ProcessorFault& fault() const { return fault_; }
    uint64_t instructions() const { return instructions_; }
    // When set, counts each executed instruction under its first opcode
    // byte (prefixes apart), 256 counters.
    void count_opcodes(uint64_t* counters) { opcode_counts_ = counters; }
    // On (the default), the system's short port wait loops run in one step
    // through the machine (port_loops.cpp), and its NOP and pause loops in
    // one step too (pause_loops.cpp); off, instruction by instruction.
    void run_port_loops_at_once(bool at_once) { port_loops_at_once_ = at_once; }

private:
    // A word operand at offset FFFFh on the 286 and later: the instruction
    // is abandoned (thrown to step()) and the interrupt taken.
    struct SegmentOverrun {
        uint8_t number;
    };

    // kCounting: each instruction counted under its opcode (count_opcodes).
    template <bool kCounting>
    void run_steps(uint64_t& done, uint64_t limit);
    template <bool kCounting>
    void run_steps_through_queue(uint64_t& done, uint64_t limit);
    template <bool kCounting>
    void step();
    // step() on the byte-wide bus: the instruction waits for its bytes
    // (prefetch_queue.h).
    template <bool kCounting>
    void step_through_queue();
    unsigned queued_instruction_length(uint8_t& opcode) const;
    template <bool kCounting>
    void decode_and_execute();
    void count_unprefixed(uint8_t opcode);
    void decode_prefixed(uint8_t first);
    void clear_prefixes();
    unsigned instruction_length_at(uint8_t opcode) const;
    void enter_interrupt(FarPointer handler, uint16_t return_segment, uint16_t return_offset);
    void exception(uint8_t number, bool restart);
    void exception_or_shutdown(uint8_t number, bool restart);
    void divide_error();
    void undefined_opcode();
    [[noreturn]] void segment_overrun(bool stack) const;
    // The 286 and later refuse a word at offset FFFFh (and a far pointer
    // past FFFCh) instead of wrapping to offset 0.
    void check_operand_end(uint16_t offset, uint16_t last_byte, bool stack) const {
        if (limit_faults_ && offset > 0xFFFF - last_byte) segment_overrun(stack);
    }

    // decode.cpp: the instruction of each one-byte opcode runs in the
    // function of its row or group, which the class's dispatch table names
    // (the class's opcode map: undefined opcodes and the 8086's aliases are
    // decided there, once).
    // A row's function called as a plain function: the tables hold these,
    // each a jump to its row (a member-function pointer costs a test of its
    // virtual bit at every call).
    using RowFunction = void (*)(Processor&, uint8_t);
    template <void (Processor::*Row)(uint8_t)>
    static void run_row(Processor& processor, uint8_t opcode) {
        (processor.*Row)(opcode);
    }
    void execute(uint8_t opcode) { dispatch_[opcode](*this, opcode); }
    static const RowFunction* dispatch_table(CpuClass cpu);
    static void fill_opcode_rows(uint8_t* rows);
#define KORVEDIA_X86_DECLARE_ROW(name) void op_##name(uint8_t opcode);
    KORVEDIA_X86_OPCODE_ROWS(KORVEDIA_X86_DECLARE_ROW)
#undef KORVEDIA_X86_DECLARE_ROW
    void return_far(uint16_t release);
    bool refuses_reg_field();
    void execute_two_byte();
    void execute_group_ff();
    void execute_group_f6(bool word);
    void execute_shift_group(bool word, uint8_t count, bool by_count);
    void execute_firmware_entry(uint8_t number);
    void execute_dosbox_callback();
    void software_interrupt(uint8_t number);
    void enter_hooked_vector();
    // The code at CS:IP is a firmware entry or, on DOSBox's BIOS, one of its
    // callback stubs' callback instruction.
    bool at_firmware_entry() const;
    bool run_hooks(uint8_t number);
    void execute_operand_size();

    // string_ops.cpp
    void string_instruction(uint8_t opcode);

    // busy_wait.cpp: a program that reads the tick count again and again
    // with nothing else changing is waiting for the timer tick; the clock
    // jumps to the next event instead of running the loop to it.
    void watch_tick_read(uint32_t address, bool word);
    uint16_t tick_area_value(uint32_t address, bool word) const;
    bool same_state_as_tick_poll() const;

    // port_loops.cpp: the delay reads of port 61h and the retrace polls,
    // met at their IN, run to their last pass in one step.
    void run_port_loop(uint8_t opcode, uint16_t port);
    // The opcodes after the loops' IN (DEC r/m8, TEST r/m8,r8): any other
    // byte there rules the loops out at once, in line.
    static constexpr uint8_t kDelayPassNext = 0xFE;
    static constexpr uint8_t kPollPassNext = 0x84;
    void after_byte_in(uint8_t opcode, uint16_t port) {
        const uint8_t next = code_byte(0);
        if ((next == kDelayPassNext || next == kPollPassNext) && port_loops_at_once_ &&
            machine_.port_tracer() == nullptr) {
            run_port_loop(opcode, port);
        }
    }
    void count_passes(uint32_t passes);

    // pause_loops.cpp: the calibration's NOP loop and the minimal pauses,
    // met at a pass's first instruction (a NOP with LOOP five bytes on, a
    // JMP $+2), run to their last pass in one step.
    void after_nop(uint8_t opcode) {
        if (opcode == kNopOpcode && code_byte(4) == kLoopOpcode) run_nop_loop();
    }
    void after_short_jump(int8_t displacement) {
        if (displacement == 0) run_pause_loop();
    }
    // In line: the delay routine's steps run a quarter of a million times
    // in a menu walk. On the byte-wide bus each instruction's wait for its
    // bytes depends on the prefetch queue the one before left: the loops
    // run instruction by instruction there.
    bool straight_loop_allowed() const {
        return (regs_.flags & kFlagTF) == 0 && opcode_counts_ == nullptr && port_loops_at_once_ &&
               !through_queue_;
    }
    // Steps run in one go: `steps` fit the run's limit; before each, the
    // run loop's batch check; after them, the run loop's count.
    bool steps_allowed(uint64_t steps) const {
        return straight_loop_allowed() && run_end_ - instructions_ >= steps;
    }
    void begin_step() {
        // The run loop's batch check after the instruction before.
        if (pending_clocks_ >= kClockBatch) flush_clocks();
    }
    void count_steps(uint64_t steps) {
        instructions_ += steps;
        // The run loop counts its steps again.
        recount_ = true;
        stopped_ = true;
    }
    // delay_routine.cpp: the delay-read routine's call and return around
    // its reads, met at the CALL (PUSH CX and MOV CL,AL at the target) and
    // after the last read.
    static constexpr uint8_t kPushCx = 0x51;
    static constexpr uint8_t kMovRm8Reg8 = 0x88;
    void after_near_call() {
        if (code_byte(0) == kPushCx && code_byte(1) == kMovRm8Reg8) enter_delay_routine();
    }
    bool delay_routine_at(uint16_t offset) const;
    void enter_delay_routine();
    void leave_delay_routine();
    void read_once_and_leave(uint16_t start);
    uint64_t run_straight_passes(const uint32_t* clocks, unsigned length, uint32_t exit_clocks,
                                 uint64_t passes);
    void run_nop_loop();
    void run_pause_loop();
    uint8_t code_byte(uint16_t ahead) const {
        return mem_[linear(regs_.seg[kCS], static_cast<uint16_t>(regs_.ip + ahead))];
    }

    // Operand fetch and addressing.
    uint8_t fetch8() {
        const uint8_t value = mem_[linear(regs_.seg[kCS], regs_.ip)];
        ++regs_.ip;
        return value;
    }
    uint16_t fetch16() {
        const uint16_t low = fetch8();
        return static_cast<uint16_t>(low | (fetch8() << 8));
    }
    // The ModRM byte: a register operand decoded in line, a memory operand's
    // address out of line (decode.cpp).
    void decode_modrm() {
        const uint8_t modrm = fetch8();
        mod_ = modrm >> 6;
        reg_ = (modrm >> 3) & 7;
        rm_ = modrm & 7;
        // A register operand has no address to compute, nor its clocks.
        if (mod_ != 3) decode_address(modrm);
    }
    void decode_address(uint8_t modrm);
    // register_forms.h: the register-to-register ALU and MOV forms and INC
    // and DEC of a byte register in line.
    static constexpr uint8_t kModrmRegisterForm = 0xC0;  // mod 3 and up
    template <typename T>
    bool alu_register_form(uint8_t opcode, bool to_reg);
    template <typename T>
    bool mov_register_form(bool to_reg);
    bool inc_dec_register_form();
    // memory_forms.h: the memory forms of MOV in line.
    struct MemoryOperand {
        uint32_t address;  // linear
        uint16_t segment;
        uint16_t offset;
        uint8_t length;  // of the instruction from its ModRM byte on
    };
    MemoryOperand memory_operand(uint8_t modrm) const;
    template <typename T>
    bool mov_memory_form(bool to_reg);
    template <typename T>
    bool mov_form(bool to_reg);
    uint16_t code_word(uint16_t ahead) const {
        return static_cast<uint16_t>(code_byte(ahead) |
                                     (code_byte(static_cast<uint16_t>(ahead + 1)) << 8));
    }
    bool lock_allowed(uint8_t opcode) const;
    static uint32_t linear(uint16_t segment, uint16_t offset) {
        return ((static_cast<uint32_t>(segment) << 4) + offset) & 0xFFFFF;
    }
    // Data reads: a read of the BIOS tick count goes by the busy-wait watch.
    uint8_t read8(uint16_t segment, uint16_t offset) {
        const uint32_t address = linear(segment, offset);
        if (address - kTickArea < kTickAreaBytes) watch_tick_read(address, false);
        return mem_[address];
    }
    uint16_t read16(uint16_t segment, uint16_t offset) {
        check_operand_end(offset, 1, false);
        charge_word_transfer(offset);
        const uint32_t address = linear(segment, offset);
        if (address - kTickArea < kTickAreaBytes) watch_tick_read(address, true);
        return static_cast<uint16_t>(
            mem_[address] | (mem_[linear(segment, static_cast<uint16_t>(offset + 1))] << 8));
    }
    void write8(uint16_t segment, uint16_t offset, uint8_t value) {
        const uint32_t address = linear(segment, offset);
        if (address < rom_start_) mem_[address] = value;
    }
    void write16(uint16_t segment, uint16_t offset, uint16_t value) {
        check_operand_end(offset, 1, false);
        charge_word_transfer(offset);
        write8(segment, offset, static_cast<uint8_t>(value));
        write8(segment, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
    }
    // DS, or the segment a prefix names.
    uint16_t data_segment() const {
        return segment_override_ >= 0 ? regs_.seg[segment_override_] : regs_.seg[kDS];
    }
    // The r/m operand of the current ModRM byte.
    uint8_t rm8() {
        return mod_ == 3 ? regs_.byte(rm_) : read8(ea_seg_, ea_);
    }
    uint16_t rm16() {
        return mod_ == 3 ? regs_.word(static_cast<Reg16>(rm_)) : read16(ea_seg_, ea_);
    }
    void set_rm8(uint8_t value) {
        if (mod_ == 3) {
            regs_.set_byte(rm_, value);
        } else {
            write8(ea_seg_, ea_, value);
        }
    }
    void set_rm16(uint16_t value) {
        if (mod_ == 3) {
            regs_.set_word(static_cast<Reg16>(rm_), value);
        } else {
            write16(ea_seg_, ea_, value);
        }
    }
    void push16(uint16_t value) {
        const uint16_t sp = static_cast<uint16_t>(regs_.word(kSP) - 2);
        check_operand_end(sp, 1, true);
        charge_word_transfer(sp);
        regs_.set_word(kSP, sp);
        write8(regs_.seg[kSS], sp, static_cast<uint8_t>(value));
        write8(regs_.seg[kSS], static_cast<uint16_t>(sp + 1), static_cast<uint8_t>(value >> 8));
    }
    // PUSH SP: the 8086 family stores SP after the decrement, the 286 and
    // later the value before it.
    void push_sp() {
        const uint16_t before = regs_.word(kSP);
        push16(class_.pushes_decremented_sp ? static_cast<uint16_t>(before - 2) : before);
    }
    uint16_t pop16() {
        const uint16_t sp = regs_.word(kSP);
        check_operand_end(sp, 1, true);
        charge_word_transfer(sp);
        regs_.set_word(kSP, static_cast<uint16_t>(sp + 2));
        return static_cast<uint16_t>(
            mem_[linear(regs_.seg[kSS], sp)] |
            (mem_[linear(regs_.seg[kSS], static_cast<uint16_t>(sp + 1))] << 8));
    }
    void set_flags(uint32_t value);  // as POPF: writable bits, IF to the machine
    void far_jump(uint16_t segment, uint16_t offset);
    void near_jump(uint16_t offset) {
        regs_.ip = offset;
        check_code_address();
    }
    // A jump that lands outside the RAM above the vector table and BIOS
    // data area is a fault, unless it lands in the ROM.
    void check_code_address() {
        const uint32_t address = linear(regs_.seg[kCS], regs_.ip);
        if (address - lowest_code_ >= ram_top_ - lowest_code_) code_address_fault();
    }
    void code_address_fault();
    void charge(uint32_t clocks) {
        pending_clocks_ += clocks;
    }
    // A word's second bus cycle, where the bus takes two (word_clocks_).
    void charge_word_transfer(uint16_t offset) {
        pending_clocks_ += word_clocks_[offset & 1];
    }
    void flush_clocks();
    void raise_fault(const std::string& cause);
    void unknown_opcode();
    CpuRegisters service_registers() const;
    void take_service_registers(const CpuRegisters& service);

    // Clocks are handed to the machine's clock in batches of at least this
    // many, and always before anything that can see the time (a port access,
    // an interrupt, a change of the interrupt flag, a halt).
    static constexpr uint64_t kClockBatch = 64;
    static constexpr uint32_t kMegabyte = 0x100000;
    // The interrupt vector table and the BIOS data area: no code runs there.
    static constexpr uint32_t kLowestCode = 0x500;

    Machine& machine_;
    // Interrupt dispatch, the same path the host build's service calls take.
    FirmwareGate gate_;
    uint8_t* mem_;
    const ProcessorClass& class_;
    const RowFunction* dispatch_;  // the class's row of each opcode
    const uint8_t* clocks_;
    const uint8_t* address_clocks_;  // the effective address's, by ModRM byte
    // What a word transfer costs beyond the instruction's count, at an even
    // and at an odd address: a second bus cycle on the 8088's and 80188's
    // byte-wide bus for every word, on the 8086's and 80186's for a word at
    // an odd address; nothing from the 286 on.
    uint8_t word_clocks_[2];
    // Whether a word port transfer at an even and at an odd port takes one
    // bus cycle: at an even port on a 16-bit bus (the 8086, 80186, 286 and
    // later), never on the 8088's and 80188's.
    bool word_port_one_cycle_[2];
    Registers regs_;
    uint32_t ram_top_;      // linear address past the conventional RAM
    uint32_t rom_start_;    // writes from here up are ignored
    uint32_t lowest_code_;  // a jump below this is a fault
    bool guards_;           // the PC's guards (off on a processor bench)
    bool limit_faults_;     // the class's segment_limit_faults, at hand

    // The instruction being executed (the prefixes as they are between
    // instructions: none).
    uint16_t start_ip_ = 0;
    int8_t segment_override_ = -1;
    uint8_t repeat_ = 0;   // 0, F2h or F3h
    bool locked_ = false;  // a LOCK prefix
    uint8_t mod_ = 0;
    uint8_t reg_ = 0;
    uint8_t rm_ = 0;
    uint16_t ea_ = 0;
    uint16_t ea_seg_ = 0;
    // Apart from start_ip_: stored next to it, the two would be copied from
    // CS and IP by one wide load that must wait for the last store to IP.
    uint16_t start_cs_ = 0;
    uint16_t start_sp_ = 0;
    bool no_trap_ = false;  // no single-step trap after this instruction

    bool stopped_ = false;
    StopReason stop_reason_ = StopReason::InstructionLimit;
    ProcessorFault fault_;
    uint64_t instructions_ = 0;
    uint64_t run_end_ = 0;  // the instruction count the current run stops at
    bool recount_ = false;  // stopped_ set to have run() count the steps again
    bool port_loops_at_once_ = true;
    uint64_t pending_clocks_ = 0;
    uint64_t* opcode_counts_ = nullptr;

    // The tick count and the midnight flag (0040:006C-0070h), linear: the
    // memory the timer tick changes.
    static constexpr uint32_t kTickArea = (static_cast<uint32_t>(kBdaSegment) << 4) + kBdaTickCount;
    static constexpr uint32_t kTickAreaBytes = kBdaMidnightFlag - kBdaTickCount + 1;
    // What a program sees of the machine beside memory and registers: port
    // accesses, firmware calls and changes of the interrupt flag, counted.
    uint32_t outside_events_ = 0;
    // The last read of the tick area and the processor's state at it.
    struct TickPoll {
        uint32_t key = UINT32_MAX;  // address and width
        uint16_t value = 0;
        uint8_t streak = 0;  // reads running with this value and state (up to 2)
        uint32_t outside_events = 0;
        Registers regs;
    };
    TickPoll tick_poll_;

    uint64_t flushed_clocks_ = 0;  // every clock handed to the machine's clock
    // The byte-wide bus's prefetch queue, and whether this class has it.
    PrefetchQueue queue_;
    bool through_queue_;
};

}  // namespace sim::x86
