// Helpers of the hardware-model tests: machines of a given kind, the BIOS
// data area, and register records for software interrupts.
#pragma once

#include <cstdint>

#include "sim/machine.h"

namespace machine_test {

inline sim::MachineConfig config_with(sim::CpuClass cpu, uint16_t mhz) {
    sim::MachineConfig config;
    config.pc.cpu = cpu;
    config.pc.mhz = mhz;
    return config;
}

inline uint8_t bda_byte(const sim::Machine& m, uint16_t offset) {
    return m.memory()[0x400 + offset];
}

inline uint16_t bda_word(const sim::Machine& m, uint16_t offset) {
    return static_cast<uint16_t>(m.memory()[0x400 + offset] | (m.memory()[0x401 + offset] << 8));
}

inline sim::CpuRegisters regs_ax(uint16_t ax) {
    sim::CpuRegisters regs;
    regs.ax = ax;
    return regs;
}

// One BIOS tick: 65536 periods of the 1.193182 MHz timer clock.
constexpr uint64_t kTickPs = 65536ULL * 1000000000000ULL / 1193182ULL;

}  // namespace machine_test
