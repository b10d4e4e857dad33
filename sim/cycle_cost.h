// The machine's records of processor time (sim/machine.h).
#pragma once

#include <cstdint>

namespace sim {

// A fixed clock count split once at the machine's clock: count x 1e12 =
// whole_ps x Hz + remainder_ps_hz. Spending it needs no division, and the
// time it adds equals spending the count cycle by cycle exactly.
struct CycleCost {
    uint64_t whole_ps = 0;
    uint64_t remainder_ps_hz = 0;
};

// What a paced wait loop of port reads did: how many passes it made and
// the values its last two reads gave.
struct PacedReads {
    uint32_t passes;
    uint8_t last;         // the value of the last read
    uint8_t before_last;  // of the read before it (a loop that stops on a value)
};

}  // namespace sim
