// DOS's EXEC of a .COM program: the program segment prefix with its command
// tail, the image at offset 100h, the memory block DOS gives it, and the
// registers it starts with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "sim/firmware/dos_process.h"
#include "sim/machine.h"
#include "sim/x86/registers.h"

namespace sim {

// The largest .COM image DOS loads: the segment less the PSP and the
// stack's first word.
constexpr size_t kMaxComImageBytes = 0x10000 - 0x100 - 2;
// The longest command tail the PSP holds before its closing carriage return.
constexpr size_t kMaxCommandTailBytes = 126;

// Loads `image` as DOS loads a .COM program with command tail `tail` (as
// COMMAND.COM passes it, " /B" for `PROG /B`): PSP at the program segment,
// the block up to the top of conventional memory, the environment with the
// program's path, CS = DS = ES = SS = the PSP, IP = 100h, SP at the top of
// the segment (or of the block, when it is smaller) over a zero word, so
// that a RET reaches the PSP's INT 20h. False with `problem` set when the
// image or the tail does not fit. The environment takes a block of `dos`'s
// resident area.
bool load_com_program(Machine& machine, DosProcess& dos, const uint8_t* image, size_t bytes,
                      const std::string& tail, const std::string& program_path,
                      x86::Registers& regs, std::string& problem);

}  // namespace sim
