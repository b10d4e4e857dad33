// What the start-up code (startup.asm) gives the C++ side of a .COM program.
#pragma once

#include <stdint.h>

#include "platform/compiler.h"

extern "C" {

// The first offset above the program's usable memory: the top of its stack,
// set by the start-up code once the memory block has been cut to 64 KB.
extern uint32_t program_memory_top;

// The first paragraph above the zeroed data, where the heap begins.
extern uint8_t heap_start[];

// Defined by each program: the entry that the start-up code calls, which
// ends the process and never returns.
NO_RETURN void com_entry();
}

// The command tail in the program segment prefix: a length byte, then the
// tail, ended by a carriage return.
const uint16_t kPspCommandTail = 0x80;
// What the heap leaves below the top of the program's memory for the stack.
const uint16_t kStackReserveBytes = 4096;

inline const uint8_t* psp_command_tail() {
    return reinterpret_cast<const uint8_t*>(kPspCommandTail);
}

inline uint16_t address_value(const void* symbol) {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(symbol));
}
