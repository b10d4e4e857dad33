// Where DOS keeps the tables a program reaches through INT 21h AH=52h: the
// list of lists, and in it the NUL device header that starts the device
// chain (drivers are linked in after NUL).
#pragma once

#include "sim/cpu_registers.h"
#include "sim/machine_config.h"

namespace sim {

FarPointer dos_list_of_lists();
// NUL's offset in the list of lists moved between DOS 2, DOS 3.0 and the
// later versions: the header for the DOS version the description gives.
FarPointer nul_device_header(const MachineConfig& config);

}  // namespace sim
