// What answers each software interrupt in the simulator, in front of the
// code its vector leads to: the hooks resident software has put on it and
// the firmware routine at its ROM entry point. The firmware gate
// (sim/firmware/firmware_gate.h) is the one path that runs them, the hooks
// first. The vectors themselves are in memory at 0000:0000
// (Machine::vector).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "sim/cpu_registers.h"
#include "sim/interrupt_hook.h"

namespace sim {

class Machine;
struct DosProcess;

// A firmware routine: answers the software interrupt it is installed for from
// the caller's registers, as the ROM BIOS or DOS code at the vector would,
// and returns false (with a fault recorded) for a function it does not
// provide or cannot complete. A plain function, so that anything that
// reaches the routine's entry point can run it: the firmware gate runs it
// for both executors, with the DOS process (sim/firmware/dos_process.h)
// that lives beside the board.
using FirmwareRoutine = bool (*)(Machine& machine, DosProcess& dos, CpuRegisters& regs);

class InterruptTable {
public:
    // Resident software takes `number` over, or lets it go again.
    void hook(uint8_t number, InterruptHook* hook);
    void unhook(uint8_t number, InterruptHook* hook);
    // The hooks of `number` in the order hooked (the firmware gate runs
    // them most recent first).
    const std::vector<InterruptHook*>& hooks(uint8_t number) const { return hooks_[number]; }
    // The interrupts that have at least one hook, in the order first hooked.
    const std::vector<uint8_t>& hooked() const { return hooked_; }

    // The firmware puts its routine for `number` here when it installs
    // itself; nullptr takes it out again.
    void install_routine(uint8_t number, FirmwareRoutine routine) { routines_[number] = routine; }
    FirmwareRoutine routine(uint8_t number) const { return routines_[number]; }

private:
    std::array<std::vector<InterruptHook*>, 256> hooks_{};
    std::vector<uint8_t> hooked_;
    std::array<FirmwareRoutine, 256> routines_{};
};

}  // namespace sim
