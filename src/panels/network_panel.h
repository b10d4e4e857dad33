// The Network panel's own flag.
#pragma once

#include <stdint.h>

// 1 while the PC counts as connected to a network; the panel shows the "not
// connected" message instead of opening when it is 0. It starts as 1 and
// nothing in the system changes it.
extern uint8_t network_connected;
