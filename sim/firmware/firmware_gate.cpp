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

}  // namespace

FirmwareGate::FirmwareGate(Machine& machine, DosProcess& dos)
    : machine_(machine),
      dos_(dos),
      timing_(cpu_timing(machine.config().pc.cpu)),
      class_(x86::processor_class(machine.config().pc.cpu)),
      short_jump_cost_(machine.cycle_cost(timing_.short_jump_cycles)) {}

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

void FirmwareGate::run_division_passes(uint8_t passes, bool full) {
    // The pass counter is decremented before it is tested: 0 runs 256 passes.
    const uint64_t pass_count = passes == 0 ? 256 : passes;
    const uint64_t pairs = full ? 101 : 1;
    machine_.break_memory_poll();
    machine_.spend_cycles(
        timing_.division_setup_cycles + pass_count * pairs * timing_.division_pair_cycles +
        (pass_count - 1) * timing_.pass_loop_cycles + timing_.last_pass_loop_cycles);
}

void FirmwareGate::nop_loop(uint16_t passes) {
    machine_.break_memory_poll();
    // JCXZ skips the loop when the count is 0.
    if (passes == 0) {
        machine_.spend_cycles(timing_.nop_loop_skip_cycles);
        return;
    }
    machine_.spend_cycles(timing_.nop_loop_entry_cycles +
                          (passes - 1) * uint64_t{timing_.nop_pass_cycles} +
                          timing_.nop_last_pass_cycles);
}

void FirmwareGate::minimal_pauses(uint32_t count) {
    // Each pause adds its whole picoseconds and at most one carried over.
    const uint64_t now = machine_.now_ps();
    const uint64_t most_ps = count * (short_jump_cost_.whole_ps + 1);
    const uint64_t due = machine_.next_due_ps();
    if (count > 0 && due > now && most_ps < due - now) {
        machine_.break_memory_poll();
        machine_.spend_cycles(static_cast<uint64_t>(count) * timing_.short_jump_cycles);
        return;
    }
    for (uint32_t i = 0; i < count; ++i) minimal_pause();
}

// One latched count of PIT channel 0 as KORVEDIA.COM reads it in the
// calibration window: XOR AL,AL; OUT 43h,AL; IN AL,40h; MOV AH,AL;
// IN AL,40h; XCHG AL,AH.
uint16_t FirmwareGate::latched_count() {
    using namespace x86;
    const CpuClass cpu = class_.cpu;
    machine_.spend_cycles(clock_count(cpu, kClockAluRegReg));
    machine_.out(kPitControlPort, kPitLatchChannel0);
    const uint8_t low = machine_.in(kPitChannel0Port);
    machine_.spend_cycles(clock_count(cpu, kClockMovRegReg));
    const uint8_t high = machine_.in(kPitChannel0Port);
    machine_.spend_cycles(clock_count(cpu, kClockXchg));
    return static_cast<uint16_t>((high << 8) | low);
}

// The first count kept by MOV BX,AX, each delay read followed by DEC CL and
// a JNZ taken back to the next read or falling through after the last, the
// second count taken from the first by SUB BX,AX.
uint16_t FirmwareGate::pit_counts_across_delay_reads(uint8_t reads) {
    using namespace x86;
    const CpuClass cpu = class_.cpu;
    const uint16_t t0 = latched_count();
    machine_.spend_cycles(clock_count(cpu, kClockMovRegReg));
    uint8_t left = reads;
    do {
        (void)machine_.in(kSystemControlPort);
        --left;
        machine_.spend_cycles(clock_count(cpu, kClockIncDecReg) +
                              clock_count(cpu, left != 0 ? kClockJccTaken : kClockJccNotTaken));
    } while (left != 0);
    const uint16_t t1 = latched_count();
    machine_.spend_cycles(clock_count(cpu, kClockAluRegReg));
    return static_cast<uint16_t>(t0 - t1);
}

}  // namespace sim
