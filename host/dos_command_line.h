// The DOS arguments of the Linux program as the utility gets them on DOS:
// joined into one command tail, as COMMAND.COM builds it (a space before
// each word), and split into words by the same code the DOS build's
// start-up runs. So `korvedia -- "/B /?"` is `KORVEDIA /B /?`.
#pragma once

#include <string>
#include <vector>

#include "dos/command_tail.h"

namespace host {

// The longest tail DOS passes: the program segment prefix holds 127 bytes
// after the length byte, the last of them the closing carriage return.
constexpr size_t kMaxDosTailCharacters = 126;

// The tail of `arguments`, e.g. " /B /?"; empty without arguments.
std::string dos_command_tail(const std::vector<std::string>& arguments);

// Splits the tail of `arguments` into `words` (argv[0] is `program_name`).
// False with `problem` set when the tail is longer than DOS passes.
bool dos_command_words(const std::vector<std::string>& arguments, const char* program_name,
                       CommandWords& words, std::string& problem);

}  // namespace host
