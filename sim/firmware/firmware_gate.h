// The one gate between a running program and the machine's firmware and
// processor, whichever executor runs the program: the host build's PC
// layer (src/platform/sim_pc.cpp), which issues each service as a call, and
// the simulated x86 processor, which reaches the same services through the
// vectors and the firmware entries in the ROM.
//
// Interrupt dispatch lives here alone: resident software's hooks first, the
// most recent first; then the vector (the empty vector 0000:0000 is a
// fault); then the firmware routine installed for the interrupt (none is an
// UnhandledService fault); each call and its return reported to the tracer.
// So are the processor probes of machine identification, answered from the
// configured class's data (sim/x86/processor_class.h), and the timed
// instruction sequences, charged from the clock table (sim/x86/clock_counts.h
// by way of sim/devices/cpu_timing.h).
//
// A gate is a view on one machine and the DOS process beside it
// (sim/firmware/dos_process.h), and holds nothing they do not: any number of
// gates on one pair behave as one.
#pragma once

#include <cstdint>

#include "sim/cpu_registers.h"
#include "sim/devices/cpu_timing.h"
#include "sim/firmware/dos_process.h"
#include "sim/machine.h"
#include "sim/x86/prefetch_queue.h"

namespace sim {

namespace x86 {
struct ProcessorClass;
}

class FirmwareGate {
public:
    FirmwareGate(Machine& machine, DosProcess& dos);

    Machine& machine() { return machine_; }
    DosProcess& dos() { return dos_; }

    // --- Interrupt dispatch ---
    // The program's INT n as one call: it costs a firmware service's clocks
    // (INT, the entry code, IRET), then the hooks, the vector and the
    // routine answer it. False (with a fault recorded) when the call would
    // have run through an empty vector or into a routine nobody installed.
    bool interrupt(uint8_t number, CpuRegisters& regs);
    // The processor at the firmware entry of `number` (it has charged the
    // call's clocks itself): the hooks, then the routine. Resident software
    // sits in front of the routine whether the program came by INT or by a
    // far call.
    bool firmware_entry(uint8_t number, CpuRegisters& regs);
    // The processor where resident code at a hooked vector runs: the hooks
    // of `number` alone, traced when there are any; true when one answered.
    bool resident_hooks(uint8_t number, CpuRegisters& regs);
    // The routine installed for `number`, run as the processor would on
    // reaching its entry point: no hooks, no look at the vector, no trace.
    // Without one it records an UnhandledService fault and returns false.
    bool call_firmware(uint8_t number, CpuRegisters& regs);
    // False, with an EmptyInterruptVector fault recorded, when the vector of
    // `number` is 0000:0000: an INT through it would run the vector table.
    bool check_vector(uint8_t number);
    // What the whole call of a firmware service costs the processor.
    uint32_t service_call_cycles() const { return timing_.service_call_cycles; }

    // --- Processor probes of machine identification ---
    // Each costs a handful of instructions. A probe the configured class
    // cannot execute (SGDT before the 286, 32-bit flags before the 386)
    // records an InvalidInstruction fault and answers 0.
    uint8_t probe_push_sp_decrements();
    uint16_t probe_shift_left_by_32();
    uint8_t probe_gdtr_sixth_byte();
    uint8_t probe_alignment_flag_sticks();

    // --- Timed instruction sequences ---
    // `passes` passes (0 = 256, an 8-bit counter) of 101 or 1 division
    // pairs; `passes` passes (0 = 65536, CX) of five NOPs and LOOP; one
    // short jump.
    void run_division_passes(uint8_t passes, bool full);
    void nop_loop(uint16_t passes);
    // The clocks the two cost, the fetch waits of the byte-wide bus in.
    uint64_t nop_loop_clocks(uint16_t passes) const;
    uint32_t minimal_pause_clocks() const { return short_jump_clocks_; }
    void minimal_pause() {
        machine_.break_memory_poll();
        machine_.spend(short_jump_cost_);
    }
    // `count` minimal pauses, the time of `count` calls of minimal_pause to
    // the picosecond; in one step when no event falls due on the way.
    void minimal_pauses(uint32_t count);
    // KORVEDIA.COM's calibration window: a latched count of PIT channel 0,
    // `reads` delay reads of port 61h, a second latched count; the first
    // count less the second. Every instruction is charged where it stands.
    uint16_t pit_counts_across_delay_reads(uint8_t reads);

private:
    enum class Route : uint8_t { Vector, FirmwareEntry, HooksOnly };
    // The call and its return reported to the tracer around dispatch().
    bool traced_dispatch(uint8_t number, CpuRegisters& regs, Route route);
    bool dispatch(uint8_t number, CpuRegisters& regs, Route route);
    // The clocks of one instruction of a timed sequence (`length` bytes,
    // `clocks` its own, `transfers` when it transfers control), with what
    // it waits for its bytes on the byte-wide bus (prefetch_queue.h).
    uint64_t queued(x86::PrefetchQueue& queue, unsigned length, uint32_t clocks,
                    bool transfers) const;
    // A port instruction's wait for its bytes, spent before its bus cycle.
    void port_instruction_fetch(x86::PrefetchQueue& queue, unsigned length);
    // One pass of the division loop: `pairs` pairs and the loop's end.
    uint64_t division_pass(x86::PrefetchQueue& queue, uint64_t pairs, bool full, bool last) const;
    // One pass of the no-operation loop: five NOPs and LOOP.
    uint64_t nop_pass(x86::PrefetchQueue& queue, bool last) const;
    uint16_t latched_count(x86::PrefetchQueue& queue);
    // A probe's instructions, and whether the class can run them at all.
    bool run_probe(bool runs, const char* refusal);

    Machine& machine_;
    DosProcess& dos_;
    const CpuTiming& timing_;
    const x86::ProcessorClass& class_;
    bool through_queue_;  // the machine's processor fetches through the byte-wide bus
    uint32_t short_jump_clocks_;
    CycleCost short_jump_cost_;
};

}  // namespace sim
