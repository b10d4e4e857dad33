// The ports the simulated PC's own board answers, whatever the description
// adds: the timer, the system control port and the display adapters' ports.
// A parallel port placed over any of them would take them over and leave
// the system waiting for a timer or a retrace that never comes, so such a
// description cannot run.
#pragma once

#include <cstdint>

#include "sim/devices/pit_8254.h"
#include "sim/devices/system_control_port.h"

namespace sim {

struct BoardPortRange {
    uint16_t first;
    uint16_t last;
    const char* owner;  // as a problem names it
};

// The monochrome adapter's display registers are 3B0h-3BBh; its printer port
// at 3BCh-3BEh is a parallel port like any other (the PS/2 keeps it there).
constexpr uint16_t kPitPortCount = 4;
constexpr BoardPortRange kBoardPorts[] = {
    {kPitChannel0Port, kPitChannel0Port + kPitPortCount - 1, "the timer (PIT) at 40h-43h"},
    {kSystemControlPort, kSystemControlPort, "the system control port 61h"},
    {0x3B0, 0x3BB, "the monochrome display ports 3B0h-3BBh"},
    {0x3C0, 0x3DF, "the colour display ports 3C0h-3DFh"},
};

}  // namespace sim
