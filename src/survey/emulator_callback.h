// Whether an interrupt vector leads into an emulator's built-in service
// rather than into BIOS code.
#pragma once

#include <stdint.h>

// True when the handler that vector `number` points at begins, after an
// optional STI, with FE 38: DOSBox's callback instruction (followed by the
// callback's 16-bit number), which hands the interrupt to the emulator's own
// code. FE /7 is no instruction of the 8086 to the 486, so no BIOS handler
// begins with it.
bool handler_is_emulator_callback(uint8_t number);

// True when the BIOS printer service is an emulator's: INT 17h leads to a
// callback stub, or, should resident software have taken INT 17h over and
// pass the calls it does not serve on to the emulator, INT 11h does (the
// equipment list, a service no resident program takes over).
bool printer_service_is_emulated();
