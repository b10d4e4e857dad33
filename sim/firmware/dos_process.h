// DOS's side of the program it runs: what the program wrote to its standard
// output, whether it has ended and with what return code, the half of an
// extended key the console still owes it, and the resident area below it.
//
// A plain record beside the board (sim::SimulatedPc owns one with its
// Machine): the DOS routines reach it through the firmware gate, which
// hands it to every firmware routine with the machine.
#pragma once

#include <cstdint>
#include <string>

#include "sim/cpu_registers.h"
#include "sim/devices/bios_data_area.h"

namespace sim {

// Resident software goes below the program, above DOS's own structures.
constexpr uint16_t kResidentAreaStart = 0x0300;
constexpr uint16_t kResidentAreaEnd = kProgramSegment;

struct DosProcess {
    // What the program wrote to standard output and standard error (INT 21h
    // AH=02h, 06h, 09h, 40h, and the PC services' write_stdout), in order.
    std::string standard_output;
    bool ended = false;
    uint8_t exit_code = 0;
    // DOS console input keeps the scan code of an extended key for the
    // next character read (the two-character rule).
    bool second_char_pending = false;
    uint8_t second_char = 0;
    // Where the next block of the resident area starts.
    uint16_t next_resident_segment = kResidentAreaStart;
};

// The program ends with `exit_code` (INT 20h, INT 21h AH=00h and 4Ch, the
// divide-error handler).
void end_process(DosProcess& dos, uint8_t exit_code);

// A block of conventional memory below the program for resident software
// (code, signatures, data); returns its segment, 0 when the area is full.
uint16_t allocate_resident_paragraphs(DosProcess& dos, uint16_t paragraphs);

// The program's own segment, 64 KB: where a block of the program's memory
// lies while a service works on it through a far pointer.
inline FarPointer program_area() {
    return FarPointer{kProgramSegment, 0};
}

}  // namespace sim
