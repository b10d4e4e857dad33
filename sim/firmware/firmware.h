// The simulated PC's firmware: the ROM BIOS and the DOS that has booted.
#pragma once

#include "sim/machine.h"

namespace sim {

// Brings a freshly built machine to the state a program starts in: the
// timer's counters as the BIOS programs them, memory as the BIOS's power-on
// self test and DOS leave it (vectors, BIOS data area, ROM tables, cleared
// screen, DOS structures), and the BIOS and DOS service routines in the
// machine's routine table, one per interrupt they serve.
// Memory and routines installed before are replaced.
void install_firmware(Machine& machine);

// Puts the processor's entry (FE F8 nn, then IRET) at the ROM address each
// served vector names, in place of the IRET the power-on code left there.
void place_firmware_entries(Machine& machine);

}  // namespace sim
