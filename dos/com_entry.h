// What the start-up code (startup.S) and the linker script give the C++ side
// of a .COM program.
#pragma once

#include <stdint.h>

extern "C" {

// The first offset above the program's usable memory: the top of its stack,
// set by the start-up code once the memory block has been cut to 64 KB.
extern uint32_t program_memory_top;

// Linker-script symbols: their addresses are the values.
extern uint8_t heap_start[];           // first paragraph above the zeroed data
extern uint8_t stack_reserve_bytes[];  // room kept below program_memory_top
extern const uint8_t psp_command_tail[];

// Defined by each program: the sentence the start-up code prints on a
// processor older than the 386, zero-ended, with its CR LF; and the entry
// that the start-up code calls, which ends the process and never returns.
extern const char processor_refusal[];
[[noreturn]] void com_entry();
}

inline uint16_t address_value(const void* symbol) {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(symbol));
}
