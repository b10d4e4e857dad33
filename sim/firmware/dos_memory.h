// DOS's memory arena: a chain of memory control blocks (MCBs), each one
// paragraph in front of the block it describes. A program started by DOS
// owns the last block, which reaches to the top of conventional memory.
#pragma once

#include <cstdint>

#include "sim/machine.h"

namespace sim {

constexpr uint8_t kMcbMiddle = 0x4D;  // 'M': more blocks follow
constexpr uint8_t kMcbLast = 0x5A;    // 'Z': the last block of the chain
constexpr uint16_t kMcbOwnerFree = 0;
// Offsets in an MCB.
constexpr uint16_t kMcbType = 0;
constexpr uint16_t kMcbOwner = 1;
constexpr uint16_t kMcbParagraphs = 3;

// The first paragraph past conventional memory as INT 12h reports it.
uint16_t memory_top_segment(const Machine& machine);

// Writes the MCB at `mcb_segment` describing the `paragraphs` after it.
void write_memory_block(Machine& machine, uint16_t mcb_segment, uint8_t type, uint16_t owner,
                        uint16_t paragraphs);

// INT 21h AH=4Ah: resizes the block at ES to BX paragraphs. A block that
// cannot grow that far leaves CF set, AX = 8 and BX = the largest size; ES
// that is no block gives CF set and AX = 9.
void resize_memory_block(Machine& machine, CpuRegisters& regs);

}  // namespace sim
