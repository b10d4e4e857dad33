#include "sim/firmware/firmware_gate.h"

#include <string>

#include "sim/hex_text.h"
#include "sim/x86/clock_counts.h"
#include "sim/x86/processor_class.h"
#include "sim/x86/registers.h"

namespace sim {

namespace {

// The probe of the shift count: SHL of 1 by 32 in a 16-bit register.
constexpr unsigned kProbeShiftCount = 32;
constexpr unsigned kWordBits = 16;
// Control word: counter 0, access 0 (latch its count).
constexpr uint8_t kPitLatchChannel0 = 0x00;
// The timed sequences' instruction lengths: two bytes for each (MOV, DIV,
// XOR, SUB, XCHG and DEC between registers, the short jumps, LOOP, IN and
// OUT with an immediate port) but NOP and the near jump that closes a full
// division pass (101 pairs are beyond a short jump's reach).
constexpr unsigned kTwoByteInstruction = 2;
constexpr unsigned kNopLength = 1;
constexpr unsigned kNearJumpLength = 3;
constexpr uint32_t kNopsPerPass = 5;
constexpr uint64_t kFullPassPairs = 101;

}  // namespace

FirmwareGate::FirmwareGate(Machine& machine, DosProcess& dos)
    : machine_(machine),
      dos_(dos),
      timing_(cpu_timing(machine.config().pc.cpu)),
      class_(x86::processor_class(machine.config().pc.cpu)),
      through_queue_(x86::fetches_through_byte_bus(machine.config().pc)),
      short_jump_clocks_(0),
      short_jump_cost_() {
    // The jump is met with the queue empty: the pauses follow one another.
    x86::PrefetchQueue queue;
    queue.empty();
    short_jump_clocks_ =
        static_cast<uint32_t>(queued(queue, kTwoByteInstruction, timing_.short_jump_cycles, true));
    short_jump_cost_ = machine.cycle_cost(short_jump_clocks_);
}

// --- Interrupt dispatch ------------------------------------------------------------

bool FirmwareGate::interrupt(uint8_t number, CpuRegisters& regs) {
    return traced_dispatch(number, regs, Route::Vector);
}

bool FirmwareGate::firmware_entry(uint8_t number, CpuRegisters& regs) {
    return traced_dispatch(number, regs, Route::FirmwareEntry);
}

bool FirmwareGate::resident_hooks(uint8_t number, CpuRegisters& regs) {
    if (machine_.interrupt_table().hooks(number).empty()) return false;
    return traced_dispatch(number, regs, Route::HooksOnly);
}

bool FirmwareGate::traced_dispatch(uint8_t number, CpuRegisters& regs, Route route) {
    PortTracer* tracer = machine_.port_tracer();
    if (tracer == nullptr) return dispatch(number, regs, route);
    tracer->on_interrupt_call(machine_.now_ps(), number, regs);
    const bool answered = dispatch(number, regs, route);
    // A key feeder may have changed the tracer while the call waited. Every
    // call traced has its return, also one that ends in a fault or that the
    // hooks pass on (the registers are then what it left).
    tracer = machine_.port_tracer();
    if (tracer != nullptr) tracer->on_interrupt_return(machine_.now_ps(), number, regs);
    return answered;
}

bool FirmwareGate::dispatch(uint8_t number, CpuRegisters& regs, Route route) {
    if (route == Route::Vector) {
        machine_.break_memory_poll();
        machine_.spend_cycles(timing_.service_call_cycles);
    }
    const std::vector<InterruptHook*>& chain = machine_.interrupt_table().hooks(number);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if ((*it)->on_interrupt(machine_, number, regs)) return true;
    }
    if (route == Route::HooksOnly) return false;
    if (route == Route::Vector && !check_vector(number)) return false;
    return call_firmware(number, regs);
}

bool FirmwareGate::check_vector(uint8_t number) {
    const FarPointer handler = machine_.vector(number);
    if (handler.segment != 0 || handler.offset != 0) return true;
    machine_.record_fault(FaultKind::EmptyInterruptVector,
                          "INT " + hex_text(number, 2) + "h through the empty vector 0000:0000");
    return false;
}

bool FirmwareGate::call_firmware(uint8_t number, CpuRegisters& regs) {
    const FirmwareRoutine routine = machine_.interrupt_table().routine(number);
    if (routine != nullptr) return routine(machine_, dos_, regs);
    const FarPointer handler = machine_.vector(number);
    machine_.record_fault(FaultKind::UnhandledService,
                          "INT " + hex_text(number, 2) + "h (handler " +
                              hex_text(handler.segment, 4) + ":" + hex_text(handler.offset, 4) +
                              ") is not modelled");
    return false;
}

// --- Processor probes ---------------------------------------------------------------

bool FirmwareGate::run_probe(bool runs, const char* refusal) {
    machine_.spend_cycles(timing_.probe_cycles);
    if (!runs) machine_.record_fault(FaultKind::InvalidInstruction, refusal);
    return runs;
}

uint8_t FirmwareGate::probe_push_sp_decrements() {
    run_probe(true, "");
    return class_.pushes_decremented_sp ? 1 : 0;
}

uint16_t FirmwareGate::probe_shift_left_by_32() {
    run_probe(true, "");
    const unsigned count = kProbeShiftCount & class_.shift_count_mask;
    return count >= kWordBits ? 0 : static_cast<uint16_t>(1u << count);
}

uint8_t FirmwareGate::probe_gdtr_sixth_byte() {
    if (!run_probe(class_.has_80286_instructions, "SGDT on a processor before the 286")) return 0;
    return class_.gdtr_sixth_byte;
}

uint8_t FirmwareGate::probe_alignment_flag_sticks() {
    if (!run_probe(class_.has_80386_instructions, "32-bit flags on a processor before the 386")) {
        return 0;
    }
    return (class_.flags_writable & x86::kFlagAC) != 0 ? 1 : 0;
}

// --- Timed sequences ---------------------------------------------------------------

uint64_t FirmwareGate::queued(x86::PrefetchQueue& queue, unsigned length, uint32_t clocks,
                              bool transfers) const {
    return through_queue_ ? queue.run(length, clocks, transfers) : clocks;
}

void FirmwareGate::port_instruction_fetch(x86::PrefetchQueue& queue, unsigned length) {
    // The bus spends the instruction's own time on its I/O cycle: no fetch.
    if (through_queue_) machine_.spend_cycles(queue.take(length));
}

uint64_t FirmwareGate::division_pass(x86::PrefetchQueue& queue, uint64_t pairs, bool full,
                                     bool last) const {
    using namespace x86;
    const CpuClass cpu = class_.cpu;
    uint64_t clocks = 0;
    for (uint64_t pair = 0; pair < pairs; ++pair) {
        clocks += queued(queue, kTwoByteInstruction, clock_count(cpu, kClockMovRegReg), false);
        clocks += queued(queue, kTwoByteInstruction, clock_count(cpu, kClockDiv16), false);
    }
    clocks += queued(queue, kTwoByteInstruction, clock_count(cpu, kClockIncDecReg), false);
    if (last)
        return clocks + queued(queue, kTwoByteInstruction, clock_count(cpu, kClockJccTaken), true);
    clocks += queued(queue, kTwoByteInstruction, clock_count(cpu, kClockJccNotTaken), false);
    return clocks + queued(queue, full ? kNearJumpLength : kTwoByteInstruction,
                           clock_count(cpu, kClockJmpShort), true);
}

void FirmwareGate::run_division_passes(uint8_t passes, bool full) {
    using namespace x86;
    // The pass counter is decremented before it is tested: 0 runs 256 passes.
    const uint64_t pass_count = passes == 0 ? 256 : passes;
    const uint64_t pairs = full ? kFullPassPairs : 1;
    machine_.break_memory_poll();
    // The registers are loaded just before: the queue is taken as empty.
    PrefetchQueue queue;
    queue.empty();
    uint64_t clocks =
        queued(queue, kTwoByteInstruction, clock_count(class_.cpu, kClockAluRegReg), false);
    clocks += division_pass(queue, pairs, full, pass_count == 1);
    if (pass_count > 1) {
        // Each pass after the first starts at the jump's empty queue.
        clocks += (pass_count - 2) * division_pass(queue, pairs, full, false);
        clocks += division_pass(queue, pairs, full, true);
    }
    machine_.spend_cycles(clocks);
}

uint64_t FirmwareGate::nop_pass(x86::PrefetchQueue& queue, bool last) const {
    using namespace x86;
    const CpuClass cpu = class_.cpu;
    uint64_t clocks = 0;
    for (uint32_t nop = 0; nop < kNopsPerPass; ++nop)
        clocks += queued(queue, kNopLength, clock_count(cpu, kClockNop), false);
    return clocks + queued(queue, kTwoByteInstruction,
                           clock_count(cpu, last ? kClockLoopNotTaken : kClockLoopTaken), !last);
}

uint64_t FirmwareGate::nop_loop_clocks(uint16_t passes) const {
    using namespace x86;
    const CpuClass cpu = class_.cpu;
    PrefetchQueue queue;
    queue.empty();
    // JCXZ skips the loop when the count is 0.
    if (passes == 0)
        return queued(queue, kTwoByteInstruction, clock_count(cpu, kClockJccTaken), true);
    uint64_t clocks =
        queued(queue, kTwoByteInstruction, clock_count(cpu, kClockJccNotTaken), false);
    if (passes > 1) {
        clocks += nop_pass(queue, false);
        // Each pass after the first starts at LOOP's empty queue.
        clocks += (passes - 2) * nop_pass(queue, false);
    }
    return clocks + nop_pass(queue, true);
}

void FirmwareGate::nop_loop(uint16_t passes) {
    machine_.break_memory_poll();
    machine_.spend_cycles(nop_loop_clocks(passes));
}

void FirmwareGate::minimal_pauses(uint32_t count) {
    // Each pause adds its whole picoseconds and at most one carried over.
    const uint64_t now = machine_.now_ps();
    const uint64_t most_ps = count * (short_jump_cost_.whole_ps + 1);
    const uint64_t due = machine_.next_due_ps();
    if (count > 0 && due > now && most_ps < due - now) {
        machine_.break_memory_poll();
        machine_.spend_cycles(static_cast<uint64_t>(count) * short_jump_clocks_);
        return;
    }
    for (uint32_t i = 0; i < count; ++i) minimal_pause();
}

// One latched count of PIT channel 0 as KORVEDIA.COM reads it in the
// calibration window: XOR AL,AL; OUT 43h,AL; IN AL,40h; MOV AH,AL;
// IN AL,40h; XCHG AL,AH.
uint16_t FirmwareGate::latched_count(x86::PrefetchQueue& queue) {
    using namespace x86;
    const CpuClass cpu = class_.cpu;
    machine_.spend_cycles(
        queued(queue, kTwoByteInstruction, clock_count(cpu, kClockAluRegReg), false));
    port_instruction_fetch(queue, kTwoByteInstruction);
    machine_.out(kPitControlPort, kPitLatchChannel0);
    port_instruction_fetch(queue, kTwoByteInstruction);
    const uint8_t low = machine_.in(kPitChannel0Port);
    machine_.spend_cycles(
        queued(queue, kTwoByteInstruction, clock_count(cpu, kClockMovRegReg), false));
    port_instruction_fetch(queue, kTwoByteInstruction);
    const uint8_t high = machine_.in(kPitChannel0Port);
    machine_.spend_cycles(queued(queue, kTwoByteInstruction, clock_count(cpu, kClockXchg), false));
    return static_cast<uint16_t>((high << 8) | low);
}

// The first count kept by MOV BX,AX, each delay read followed by DEC CL and
// a JNZ taken back to the next read or falling through after the last, the
// second count taken from the first by SUB BX,AX.
uint16_t FirmwareGate::pit_counts_across_delay_reads(uint8_t reads) {
    using namespace x86;
    const CpuClass cpu = class_.cpu;
    // Entered by a call: the queue is empty.
    PrefetchQueue queue;
    queue.empty();
    const uint16_t t0 = latched_count(queue);
    machine_.spend_cycles(
        queued(queue, kTwoByteInstruction, clock_count(cpu, kClockMovRegReg), false));
    uint8_t left = reads;
    do {
        port_instruction_fetch(queue, kTwoByteInstruction);
        (void)machine_.in(kSystemControlPort);
        --left;
        uint64_t clocks =
            queued(queue, kTwoByteInstruction, clock_count(cpu, kClockIncDecReg), false);
        clocks +=
            queued(queue, kTwoByteInstruction,
                   clock_count(cpu, left != 0 ? kClockJccTaken : kClockJccNotTaken), left != 0);
        machine_.spend_cycles(clocks);
    } while (left != 0);
    const uint16_t t1 = latched_count(queue);
    machine_.spend_cycles(
        queued(queue, kTwoByteInstruction, clock_count(cpu, kClockAluRegReg), false));
    return static_cast<uint16_t>(t0 - t1);
}

}  // namespace sim
