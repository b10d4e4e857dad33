// The machine's fault log entries: what the model refused or could not do.
#pragma once

#include <cstdint>
#include <string>

namespace sim {

enum class FaultKind : uint8_t {
    EmptyInterruptVector,  // INT through 0000:0000 with no handler
    UnhandledService,      // a BIOS/DOS function the model does not provide
    InvalidInstruction,    // a processor probe the configured class cannot run
    KeyboardStarved,       // a blocking key read that no key will ever satisfy
    HungBusyWait,          // a memory poll that nothing can ever change
};

struct Fault {
    FaultKind kind = FaultKind::EmptyInterruptVector;
    uint64_t time_ps = 0;
    std::string description;
};

}  // namespace sim
