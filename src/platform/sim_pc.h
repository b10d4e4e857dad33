// The PC services of pc.h on the simulated PC (the Linux program and the
// tests). Every service forwards to the machine attached here; the host
// attaches one before it runs the system and catches the two exceptions
// below, which are how a run stops.
//
// Conventions of the simulated firmware that the system can rely on:
// - INT 16h AH=01h/11h report through carry instead of the zero flag:
//   carry 1 and AX = 0 when no key is waiting, carry 0 and AX = the key
//   (left in the buffer) when one is.
// - INT 15h AH=C0h without a configuration table: carry 1, AH = 86h.
#pragma once

#include <cstdint>
#include <string>

#include "platform/pc.h"

namespace sim {
class Machine;
struct SimulatedPc;
}  // namespace sim

namespace sim_pc {

// Thrown by end_process (and by INT 21h AH=4Ch through call_interrupt).
struct ProcessEnded {
    uint8_t exit_code = 0;
};

// Thrown when the machine records a fault inside a service (an empty
// interrupt vector, an unmodelled function, a key wait no key can end), or
// when a service is used with no machine attached.
struct MachineFaulted {
    std::string description;
};

// Makes `pc`'s machine and DOS process the ones the services reach (null
// detaches). Attaching resets the program heap: every block the previous
// run still held is freed (as DOS frees a program's memory when it ends),
// its budget becomes the machine's program_heap_bytes and the counters
// start again from 0.
void attach_machine(sim::SimulatedPc* pc);
sim::Machine* attached_machine();

// Attaches `pc` for as long as the guard lives and detaches it when the
// guard goes, however the scope is left (a run ends by throwing
// ProcessEnded or MachineFaulted), so that no service reaches a machine
// that is gone.
class AttachedMachine {
public:
    explicit AttachedMachine(sim::SimulatedPc* pc) { attach_machine(pc); }
    ~AttachedMachine() { attach_machine(nullptr); }
    AttachedMachine(const AttachedMachine&) = delete;
    AttachedMachine& operator=(const AttachedMachine&) = delete;
};

struct HeapCounters {
    uint32_t allocations = 0;  // successful allocate calls
    uint32_t failures = 0;     // allocate calls refused for lack of memory
    uint32_t releases = 0;     // release calls with a block
    uint32_t live_blocks = 0;
    uint32_t live_bytes = 0;
    uint32_t budget_bytes = 0;
};
const HeapCounters& heap_counters();

// What the program wrote to standard output, in order (the DOS process's log).
const std::string& program_output();

}  // namespace sim_pc
