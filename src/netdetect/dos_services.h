// The interrupts and function numbers the installation checks use.
#pragma once

#include <stdint.h>

const uint8_t kDosInterrupt = 0x21;
const uint8_t kNetworkInterrupt = 0x2A;    // the network installation check
const uint8_t kMultiplexInterrupt = 0x2F;  // DOS multiplex
const uint8_t kNetbiosInterrupt = 0x5C;
const uint8_t kDecnetInterrupt = 0x69;

// INT 21h functions (AH).
const uint8_t kDosGetVector = 0x35;      // AL = vector; ES:BX = handler
const uint8_t kDosListOfLists = 0x52;    // ES:BX = DOS list of lists
const uint8_t kDosStationNumber = 0xDC;  // NetWare: CX = station number

// A multiplex handler answers its installation check (AL = 00h) with FFh.
const uint8_t kMultiplexInstalled = 0xFF;
