/*
 * Turns STROBE changes into remote DMA accesses, keeping the last byte fetched so that one read
 * can serve two half-byte phases.
 */
#include "sim/adaptor/block_transfer.h"

namespace sim {

BlockTransfer::BlockTransfer(AdaptorType type, Dp8390& controller, uint8_t& status_lines)
    : type_(type), controller_(controller), status_lines_(status_lines) {}

void BlockTransfer::reset() {
    write_armed_ = false;
    byte_ = kRemoteDmaIdleRead;
}

void BlockTransfer::write_clock(uint8_t data) {
    if (!write_armed_) {
        write_armed_ = true;
        return;
    }
    controller_.remote_dma_write(data);
}

void BlockTransfer::read_clock(bool strobe_rose, bool eight_bit) {
    if (eight_bit) {
        byte_ = controller_.remote_dma_read();
        return;
    }
    if (strobe_rose) {
        byte_ = controller_.remote_dma_read();
        status_lines_ = nibble_lines(type_, NibblePhase::First, byte_);
    } else {
        // No fetch here: the second half comes from the byte latched at the rise, so the remote
        // DMA advances once per pair of changes.
        status_lines_ = nibble_lines(type_, NibblePhase::Second, byte_);
    }
}

}  // namespace sim
