// The adaptor's mode latch: a byte strobed in from the data lines with the
// mode-latch function (control 13h/12h or 03h/02h), cleared by reset.
//
// Bit 7 turns 8-bit block reads on: the adaptor then drives each byte of a
// block read onto the data lines instead of sending it in halves over the
// status lines. Bit 6 is written by link-mode-1 software ahead of block
// writes; the board's block-write logic runs the same with or without it.
#pragma once

#include <cstdint>

namespace sim {

constexpr uint8_t kModeEightBitReads = 0x80;
constexpr uint8_t kModeBlockWriteAhead = 0x40;
constexpr uint8_t kModeAfterReset = 0x00;

struct ModeLatch {
    uint8_t value = kModeAfterReset;

    bool eight_bit_reads() const { return (value & kModeEightBitReads) != 0; }
};

}  // namespace sim
