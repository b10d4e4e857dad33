// The length of a 16-bit instruction of the one-byte map after its
// prefixes, from its first bytes: what the 286 checks against its limit of
// 10 bytes before it runs an instruction behind a long run of prefixes.
#pragma once

#include <cstdint>

namespace sim::x86 {

// `code` holds the opcode and at least the five bytes after it.
unsigned instruction_length(const uint8_t* code);

}  // namespace sim::x86
