// The two loopback paths of the board and what a looped frame leaves behind:
// the carrier-sense and heartbeat bits of TSR, and the FIFO read-back.
//
// TCR LB = 01 loops inside the controller: no carrier ever reaches its
// carrier-sense input and no heartbeat comes back, so TSR shows CRS and CDH.
// LB = 10 loops through the serial network interface, whose decoder supplies
// carrier sense: CDH alone. LB = 00 and 11 send the frame towards the cable;
// the model has nothing on the cable, so no frame comes back and carrier and
// heartbeat are both missing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace sim {

enum class LoopbackPath : uint8_t { None, Internal, Sni, External };

LoopbackPath loopback_path(uint8_t tcr);

// True when a frame sent on this path comes back into the receiver.
bool path_returns_frame(LoopbackPath path);

// TSR after a transmission that went out whole on this path.
uint8_t tsr_after_transmission(LoopbackPath path);

// The FIFO as the FIFO register (page 0, 06h) reads it after a loopback.
//
// The FIFO keeps the last eight bytes that came through the receive path.
// Its read-back port does not step through them one by one: every group of
// four reads gives the receive path's two lane-status bytes, then two data
// bytes, each made of the high half of the later byte and the low half of
// the earlier byte of a pair; the next group takes the next four bytes. The
// lane-status bytes are those of the path the frame came through. For a
// sound board and a payload repeating 12h 34h 56h 78h this reads
// 00h 30h 76h 32h 00h 30h 76h after the internal loopback and
// 40h 32h 76h 32h 40h 32h 76h through the SNI.
class LoopbackFifo {
public:
    static constexpr size_t kDepth = 8;

    void clear();
    // The bytes as the receiver took them in, FCS included when one was sent.
    void load(LoopbackPath path, const uint8_t* bytes, size_t count);
    // Data bytes with one bit changed on the way out: a FIFO whose read-back
    // does not hold what was received.
    void set_corrupt(bool corrupt) { corrupt_ = corrupt; }
    // One read of the FIFO register; reads wrap around after eight.
    uint8_t read();

private:
    std::array<uint8_t, kDepth> bytes_{};
    std::array<uint8_t, 2> lanes_{};
    uint8_t read_index_ = 0;
    bool corrupt_ = false;
};

}  // namespace sim
