// Resident software in front of an interrupt vector.
#pragma once

#include <cstdint>

#include "sim/cpu_registers.h"

namespace sim {

class Machine;

// Software that has taken over an interrupt vector (network software, a
// resident driver). Hooks are consulted before the machine's own handler,
// the most recently hooked first; a hook that returns false passes the call
// on down the chain, as a resident program jumps to the previous handler.
class InterruptHook {
public:
    virtual ~InterruptHook() = default;
    virtual bool on_interrupt(Machine& machine, uint8_t number, CpuRegisters& regs) = 0;
};

}  // namespace sim
