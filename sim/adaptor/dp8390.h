// The board's DP8390-family network interface controller: its register
// pages, the remote DMA between the board's I/O side and buffer RAM, the
// transmitter and the receive path as far as loopback exercises it.
//
// The controller owns its registers and reaches buffer RAM through the
// board's BufferRam (not owned; it outlives the controller). Time-dependent
// work (a transmission takes its bit time on the wire) runs on the machine's
// virtual clock and completes lazily, on the next access after it is due.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "sim/adaptor/adaptor_faults.h"
#include "sim/adaptor/address_filter.h"
#include "sim/adaptor/buffer_ram.h"
#include "sim/adaptor/dp8390_registers.h"
#include "sim/adaptor/loopback.h"
#include "sim/virtual_clock.h"

namespace sim {

// 10 Mbit/s: one byte on the wire takes 800 ns.
constexpr uint64_t kWireByteTimePs = 800000;
// Preamble and start-of-frame delimiter ahead of every frame.
constexpr uint32_t kPreambleBytes = 8;
// The shortest frame the receiver keeps, FCS included, unless RCR AR is set.
constexpr uint32_t kMinimumFrameBytes = 64;
// What the remote DMA port gives when no remote read is running.
constexpr uint8_t kRemoteDmaIdleRead = 0xFF;

class Dp8390 {
public:
    Dp8390(BufferRam& ram, const VirtualClock& clock, const AdaptorFaults& faults,
           bool stop_keeps_start);

    // The RESET pin: the power-on register state; buffer RAM is untouched.
    void reset();

    // Register access at offset 00h-0Fh of the page CR selects.
    uint8_t read_register(uint8_t offset);
    void write_register(uint8_t offset, uint8_t value);

    // The remote DMA port, one byte per call: into RAM while a remote write
    // runs, out of RAM while a remote read runs; otherwise nothing moves.
    void remote_dma_write(uint8_t value);
    uint8_t remote_dma_read();

    // Completes whatever is due at the clock's present time.
    void update();
    // When the controller next changes on its own, UINT64_MAX when never.
    uint64_t next_event_ps() const;

    // For tests and tracing: the state as it stands, without side effects.
    uint8_t page() const { return static_cast<uint8_t>((cr_ & kCrPageMask) >> kCrPageShift); }
    uint8_t interrupt_status() const { return isr_; }
    uint16_t remote_address() const { return rsar_; }
    uint16_t remote_count() const { return rbcr_; }
    bool transmitting() const { return transmit_pending_; }
    uint32_t transmissions_started() const { return transmissions_started_; }

private:
    enum class RemoteDma : uint8_t { Idle, Read, Write };

    uint8_t read_page0(uint8_t offset);
    uint8_t read_page1(uint8_t offset) const;
    uint8_t read_page2(uint8_t offset) const;
    void write_page0(uint8_t offset, uint8_t value);
    void write_page1(uint8_t offset, uint8_t value);
    void write_command(uint8_t value);
    // The SNI faults: a remote DMA held off while the SNI loopback is
    // selected, a transmission whose end never comes.
    bool remote_dma_blocked() const;
    bool transmission_stalled() const;
    void start_remote_dma(RemoteDma direction);
    void remote_dma_step();
    void start_transmission();
    void finish_transmission();
    void receive_looped(LoopbackPath path, const std::vector<uint8_t>& wire_bytes);
    // One more count in tally `index` (CNTR0..CNTR2).
    void count_tally(uint8_t index);

    BufferRam& ram_;
    const VirtualClock& clock_;
    AdaptorFaults faults_;
    bool stop_keeps_start_ = false;

    uint8_t cr_ = kCrAfterReset;
    uint8_t pstart_ = 0;
    uint8_t pstop_ = 0;
    uint8_t bnry_ = 0;
    uint8_t tpsr_ = 0;
    uint16_t tbcr_ = 0;
    uint8_t isr_ = kIsrAfterReset;
    uint16_t rsar_ = 0;
    uint16_t rbcr_ = 0;
    uint8_t rcr_ = 0;
    uint8_t tcr_ = kTcrAfterReset;
    uint8_t dcr_ = kDcrAfterReset;
    uint8_t imr_ = kImrAfterReset;
    std::array<uint8_t, kStationAddressLength> par_{};
    uint8_t curr_ = 0;
    std::array<uint8_t, kMulticastHashLength> mar_{};
    uint8_t tsr_ = 0;
    uint8_t ncr_ = 0;
    uint8_t rsr_ = 0;
    std::array<uint8_t, 3> tally_{};  // CNTR0..CNTR2
    uint16_t clda_ = 0;

    RemoteDma remote_dma_ = RemoteDma::Idle;
    bool stopped_ = true;
    bool transmit_pending_ = false;
    uint64_t transmit_done_ps_ = 0;
    std::vector<uint8_t> transmit_frame_;
    LoopbackPath transmit_path_ = LoopbackPath::None;
    uint32_t transmissions_started_ = 0;
    uint32_t transmissions_finished_ = 0;
    LoopbackFifo fifo_;
};

}  // namespace sim
