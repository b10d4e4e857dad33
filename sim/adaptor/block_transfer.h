// Block transfers between the parallel port and the controller's remote DMA
// port, one byte per STROBE change, without register selects.
//
// Block write: the first STROBE change after the block-write function is
// selected starts the transfer; at every later change the byte on the data
// lines goes into the remote DMA port. (The PC places each byte before the
// change that takes it, so the first change has no byte behind it.)
//
// Block read, half-byte: each STROBE rise (register bit 0 cleared) fetches
// the next byte from the remote DMA port and shows its first half on the
// status lines; the following STROBE fall shows its second half. Halves are
// laid out as in a register read of the same adaptor type.
//
// Block read, 8-bit (mode latch bit 7 set): every STROBE change fetches the
// next byte, which the adaptor drives onto the data lines.
#pragma once

#include <cstdint>

#include "sim/adaptor/dp8390.h"
#include "sim/adaptor/nibble_layout.h"

namespace sim {

class BlockTransfer {
public:
    // `status_lines` is the board's status output latch; both references
    // outlive the transfer logic.
    BlockTransfer(AdaptorType type, Dp8390& controller, uint8_t& status_lines);

    // A block function was just selected: the next write clock only arms.
    void begin() { write_armed_ = false; }
    void reset();

    // A STROBE change with the block-write function selected.
    void write_clock(uint8_t data);
    // A STROBE change with the block-read function selected.
    void read_clock(bool strobe_rose, bool eight_bit);

    // The byte the adaptor drives in 8-bit block reads.
    uint8_t byte_driven() const { return byte_; }

private:
    AdaptorType type_;
    Dp8390& controller_;
    uint8_t& status_lines_;
    bool write_armed_ = false;
    uint8_t byte_ = kRemoteDmaIdleRead;
};

}  // namespace sim
