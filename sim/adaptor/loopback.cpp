/*
 * Models the loopback paths selected by TCR: whether a frame comes back, which transmit status
 * results, and what the FIFO then reads out. load keeps the tail of the frame and picks the lane
 * bytes for the path; read then delivers two groups of four values, each two lane bytes followed
 * by two merged data bytes.
 */
#include "sim/adaptor/loopback.h"

#include "sim/adaptor/dp8390_registers.h"

namespace sim {

namespace {

// Lane-status bytes of the receive path, as each path presents them.
constexpr std::array<uint8_t, 2> kInternalLanes{0x00, 0x30};
constexpr std::array<uint8_t, 2> kSniLanes{0x40, 0x32};
constexpr std::array<uint8_t, 2> kNoLanes{0x00, 0x00};

constexpr uint8_t kReadsPerGroup = 4;
constexpr uint8_t kGroups = 2;
constexpr uint8_t kLowHalf = 0x0F;
constexpr uint8_t kHighHalf = 0xF0;
constexpr uint8_t kCorruptBit = 0x01;

// Takes the high half from the later byte and the low half from the earlier: 12h then 34h gives
// 32h.
uint8_t pair_byte(uint8_t earlier, uint8_t later) {
    return static_cast<uint8_t>((later & kHighHalf) | (earlier & kLowHalf));
}

}  // namespace

LoopbackPath loopback_path(uint8_t tcr) {
    switch (tcr & kTcrLoopbackMask) {
        case kTcrLoopbackInternal:
            return LoopbackPath::Internal;
        case kTcrLoopbackSni:
            return LoopbackPath::Sni;
        case kTcrLoopbackExternal:
            return LoopbackPath::External;
        default:
            return LoopbackPath::None;
    }
}

bool path_returns_frame(LoopbackPath path) {
    return path == LoopbackPath::Internal || path == LoopbackPath::Sni;
}

uint8_t tsr_after_transmission(LoopbackPath path) {
    const uint8_t sent = kTsrPtx | kTsrReserved;
    switch (path) {
        case LoopbackPath::Sni:
            // Sni is the one path whose status lacks CRS.
            return sent | kTsrCdh;
        default:
            return sent | kTsrCrs | kTsrCdh;
    }
}

void LoopbackFifo::clear() {
    bytes_.fill(0);
    lanes_ = kNoLanes;
    read_index_ = 0;
}

void LoopbackFifo::load(LoopbackPath path, const uint8_t* bytes, size_t count) {
    // A frame shorter than the FIFO leaves the older bytes in place.
    for (size_t i = 0; i < count; ++i) {
        // Each new byte pushes out the oldest, so a long frame leaves its last kDepth bytes.
        for (size_t k = 0; k + 1 < kDepth; ++k) bytes_[k] = bytes_[k + 1];
        bytes_[kDepth - 1] = bytes[i];
    }
    lanes_ = path == LoopbackPath::Internal ? kInternalLanes
             : path == LoopbackPath::Sni    ? kSniLanes
                                            : kNoLanes;
    // Each load restarts the read sequence at the first lane byte.
    read_index_ = 0;
}

uint8_t LoopbackFifo::read() {
    const uint8_t slot = read_index_ % kReadsPerGroup;
    const uint8_t group = (read_index_ / kReadsPerGroup) % kGroups;
    read_index_ = static_cast<uint8_t>((read_index_ + 1) % (kReadsPerGroup * kGroups));
    if (slot < lanes_.size()) return lanes_[slot];
    // Read index 6 is slot 2 of group 1, so first is 4 and bytes 4 and 5 are merged. After index 7
    // the sequence starts over.
    const size_t first = group * kReadsPerGroup + (slot - lanes_.size()) * 2;
    uint8_t value = pair_byte(bytes_[first], bytes_[first + 1]);
    // Corruption flips one bit of the data values; lane bytes have already been returned
    // unchanged.
    if (corrupt_) value ^= kCorruptBit;
    return value;
}

}  // namespace sim
