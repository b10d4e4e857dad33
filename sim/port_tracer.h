// What a trace of the program's dealings with the machine hears.
#pragma once

#include <cstdint>

#include "sim/cpu_registers.h"

namespace sim {

// Called when tracing is on: for every port access, and for the program's
// other dealings with the processor and its firmware: each software
// interrupt it calls (with the registers going in and coming out), each
// change it makes to the interrupt flag, and each interrupt vector DOS reads
// for it. A tracer that wants ports alone overrides on_port_access only.
class PortTracer {
public:
    virtual ~PortTracer() = default;
    virtual void on_port_access(uint64_t time_ps, bool is_output, uint16_t port, uint8_t value) = 0;
    // A call as the program issues it, and as it comes back (also when it
    // ends in a machine fault: the registers are then what the fault left).
    virtual void on_interrupt_call(uint64_t /*time_ps*/, uint8_t /*number*/,
                                   const CpuRegisters& /*regs*/) {}
    virtual void on_interrupt_return(uint64_t /*time_ps*/, uint8_t /*number*/,
                                     const CpuRegisters& /*regs*/) {}
    // The flag now stands at `enabled`; the firmware's own changes inside a
    // call (the BIOS waiting for a key with interrupts on) are not the
    // program's and are not reported.
    virtual void on_interrupt_flag(uint64_t /*time_ps*/, bool /*enabled*/) {}
    virtual void on_vector_read(uint64_t /*time_ps*/, uint8_t /*number*/, FarPointer /*handler*/) {}
};

}  // namespace sim
