#include "sim/adaptor/dp8390.h"

#include "sim/adaptor/ethernet_crc.h"

namespace sim {

namespace {

constexpr uint8_t kPage0 = 0;
constexpr uint8_t kPage1 = 1;
constexpr uint8_t kPage2 = 2;
// Reserved offsets and the test page (3) read as an undriven internal bus.
constexpr uint8_t kReservedRead = 0x00;
// The collision count an abort after sixteen attempts leaves in NCR (4 bits).
constexpr uint8_t kNcrExcessive = 0x0F;
constexpr uint8_t kTallyMissed = 2;  // CNTR2
// A tally counts up to C0h and stays there; ISR CNT is set once its most
// significant bit is, so that software can read it before it tops out.
constexpr uint8_t kTallyMaximum = 0xC0;
constexpr uint8_t kTallyTopBit = 0x80;
// Destination, source and length/type: what a corrupting SNI decoder leaves
// intact in the model, so that the frame still passes the address filter.
constexpr size_t kFrameHeaderBytes = 14;
constexpr uint8_t kDecoderErrorBit = 0x01;

uint8_t low_byte(uint16_t value) {
    return static_cast<uint8_t>(value & 0xFF);
}
uint8_t high_byte(uint16_t value) {
    return static_cast<uint8_t>(value >> 8);
}
uint16_t with_low(uint16_t word, uint8_t low) {
    return static_cast<uint16_t>((word & 0xFF00) | low);
}
uint16_t with_high(uint16_t word, uint8_t high) {
    return static_cast<uint16_t>((word & 0x00FF) | (high << 8));
}

}  // namespace

Dp8390::Dp8390(BufferRam& ram, const VirtualClock& clock, const AdaptorFaults& faults,
               bool stop_keeps_start)
    : ram_(ram), clock_(clock), faults_(faults), stop_keeps_start_(stop_keeps_start) {
    fifo_.set_corrupt(faults_.fifo_mismatch);
    reset();
}

// The RESET pin stops the controller, aborts any remote DMA and transmission
// and masks every interrupt; the set-up registers keep their contents.
void Dp8390::reset() {
    cr_ = kCrAfterReset;
    isr_ = kIsrAfterReset;
    dcr_ = kDcrAfterReset;
    imr_ = kImrAfterReset;
    tcr_ = kTcrAfterReset;
    tsr_ = 0;
    ncr_ = 0;
    rsr_ = 0;
    tally_.fill(0);
    remote_dma_ = RemoteDma::Idle;
    stopped_ = true;
    transmit_pending_ = false;
    transmit_frame_.clear();
    fifo_.clear();
}

uint8_t Dp8390::read_register(uint8_t offset) {
    update();
    offset &= kRegisterCount - 1;
    if (offset == kRegCr) {
        return transmit_pending_ ? static_cast<uint8_t>(cr_ | kCrTxp)
                                 : static_cast<uint8_t>(cr_ & ~kCrTxp);
    }
    switch (page()) {
        case kPage0:
            return read_page0(offset);
        case kPage1:
            return read_page1(offset);
        case kPage2:
            return read_page2(offset);
        default:
            return kReservedRead;
    }
}

uint8_t Dp8390::read_page0(uint8_t offset) {
    switch (offset) {
        case kRegClda0:
            return low_byte(clda_);
        case kRegClda1:
            return high_byte(clda_);
        case kRegBnry:
            return bnry_;
        case kRegTsr:
            return tsr_;
        case kRegNcr:
            return ncr_;
        case kRegFifo:
            return fifo_.read();
        case kRegIsr:
            return isr_;
        case kRegCrda0:
            return low_byte(rsar_);
        case kRegCrda1:
            return high_byte(rsar_);
        case kRegRsr:
            return rsr_;
        case kRegCntr0:
        case kRegCntr1:
        case kRegCntr2: {
            // The tally counters clear when read.
            uint8_t& tally = tally_[offset - kRegCntr0];
            const uint8_t value = tally;
            tally = 0;
            return value;
        }
        default:
            return kReservedRead;
    }
}

uint8_t Dp8390::read_page1(uint8_t offset) const {
    if (offset >= kRegPar0 && offset < kRegPar0 + kStationAddressLength) {
        return par_[offset - kRegPar0];
    }
    if (offset == kRegCurr) return curr_;
    // Offset 0 is the command register, answered before the page is looked at.
    if (offset < kRegMar0) return kReservedRead;
    return mar_[offset - kRegMar0];
}

uint8_t Dp8390::read_page2(uint8_t offset) const {
    switch (offset) {
        case kRegPstart:
            return pstart_;
        case kRegPstop:
            return pstop_;
        case kRegTpsr:
            return tpsr_;
        case kRegRcr:
            return rcr_;
        case kRegTcr:
            return tcr_;
        case kRegDcr:
            return dcr_;
        case kRegImr:
            return imr_;
        default:
            return kReservedRead;
    }
}

void Dp8390::write_register(uint8_t offset, uint8_t value) {
    update();
    offset &= kRegisterCount - 1;
    if (offset == kRegCr) {
        write_command(value);
        return;
    }
    switch (page()) {
        case kPage0:
            write_page0(offset, value);
            break;
        case kPage1:
            write_page1(offset, value);
            break;
        default:
            // Page 2 holds only diagnostic pointers the model does not keep;
            // page 3 is the maker's test page.
            break;
    }
}

void Dp8390::write_page0(uint8_t offset, uint8_t value) {
    switch (offset) {
        case kRegPstart:
            pstart_ = value;
            break;
        case kRegPstop:
            pstop_ = value;
            break;
        case kRegBnry:
            bnry_ = value;
            break;
        case kRegTpsr:
            tpsr_ = value;
            break;
        case kRegTbcr0:
            tbcr_ = with_low(tbcr_, value);
            break;
        case kRegTbcr1:
            tbcr_ = with_high(tbcr_, value);
            break;
        case kRegIsr:
            // Writing 1 clears a bit; RST follows the stopped state instead.
            isr_ = static_cast<uint8_t>(isr_ & ~(value & ~kIsrRst));
            break;
        case kRegRsar0:
            rsar_ = with_low(rsar_, value);
            break;
        case kRegRsar1:
            rsar_ = with_high(rsar_, value);
            break;
        case kRegRbcr0:
            rbcr_ = with_low(rbcr_, value);
            break;
        case kRegRbcr1:
            rbcr_ = with_high(rbcr_, value);
            break;
        case kRegRcr:
            rcr_ = value;
            break;
        case kRegTcr:
            tcr_ = value;
            break;
        case kRegDcr:
            dcr_ = value;
            break;
        default:  // kRegImr
            imr_ = value;
            break;
    }
}

void Dp8390::write_page1(uint8_t offset, uint8_t value) {
    if (offset >= kRegPar0 && offset < kRegPar0 + kStationAddressLength) {
        par_[offset - kRegPar0] = value;
    } else if (offset == kRegCurr) {
        curr_ = value;
    } else if (offset >= kRegMar0) {
        mar_[offset - kRegMar0] = value;
    }
}

void Dp8390::write_command(uint8_t value) {
    const bool was_started = (cr_ & kCrSta) != 0 && !stopped_;
    uint8_t stored = static_cast<uint8_t>(value & ~kCrTxp);
    if ((value & kCrStp) != 0) {
        stopped_ = true;
        isr_ |= kIsrRst;
        // Some parts take STP without clearing a STA already set.
        if (stop_keeps_start_ && was_started) stored |= kCrSta;
    } else if ((value & kCrSta) != 0) {
        stopped_ = false;
        isr_ &= static_cast<uint8_t>(~kIsrRst);
    }
    cr_ = stored;

    const uint8_t command = value & kCrRdMask;
    // Abort ends the remote DMA; send packet (the receive ring read back by
    // itself) is not used on this board, so the remote DMA stays idle too.
    if ((command & kCrRdAbort) != 0 || command == kCrRdSend) {
        remote_dma_ = RemoteDma::Idle;
    } else if (command == kCrRdRead) {
        start_remote_dma(RemoteDma::Read);
    } else if (command == kCrRdWrite) {
        start_remote_dma(RemoteDma::Write);
    }

    if ((value & kCrTxp) != 0 && !stopped_ && !transmit_pending_) start_transmission();
}

bool Dp8390::remote_dma_blocked() const {
    return faults_.sni_no_rdc && loopback_path(tcr_) == LoopbackPath::Sni;
}

bool Dp8390::transmission_stalled() const {
    return faults_.no_transmit || (faults_.sni_no_transmit && transmit_path_ == LoopbackPath::Sni);
}

void Dp8390::start_remote_dma(RemoteDma direction) {
    remote_dma_ = direction;
    // A byte count of zero is complete before it starts.
    if (rbcr_ == 0 && !remote_dma_blocked()) {
        remote_dma_ = RemoteDma::Idle;
        if (!faults_.no_rdc) isr_ |= kIsrRdc;
    }
}

void Dp8390::remote_dma_step() {
    rsar_ = static_cast<uint16_t>(rsar_ + 1);
    rbcr_ = static_cast<uint16_t>(rbcr_ - 1);
    if (rbcr_ == 0) {
        remote_dma_ = RemoteDma::Idle;
        if (!faults_.no_rdc) isr_ |= kIsrRdc;
    }
}

void Dp8390::remote_dma_write(uint8_t value) {
    update();
    if (remote_dma_ != RemoteDma::Write || remote_dma_blocked()) return;
    ram_.write(rsar_, value);
    remote_dma_step();
}

uint8_t Dp8390::remote_dma_read() {
    update();
    if (remote_dma_ != RemoteDma::Read || remote_dma_blocked()) return kRemoteDmaIdleRead;
    const uint8_t value = ram_.read(rsar_);
    remote_dma_step();
    return value;
}

// The transmitter reads TBCR bytes from the transmit page, appends the FCS
// unless TCR inhibits it, and is busy for the frame's time on the wire.
void Dp8390::start_transmission() {
    ++transmissions_started_;
    transmit_pending_ = true;
    transmit_path_ = loopback_path(tcr_);
    const uint16_t first = static_cast<uint16_t>(tpsr_ << kPageShift);
    transmit_frame_.assign(tbcr_, 0);
    for (uint32_t i = 0; i < tbcr_; ++i) {
        transmit_frame_[i] = ram_.read(static_cast<uint16_t>(first + i));
    }
    clda_ = static_cast<uint16_t>(first + tbcr_);
    if ((tcr_ & kTcrCrcInhibit) == 0) {
        uint8_t fcs[kFcsLength];
        ethernet_fcs(transmit_frame_.data(), transmit_frame_.size(), fcs);
        transmit_frame_.insert(transmit_frame_.end(), fcs, fcs + kFcsLength);
    }
    const uint64_t wire_bytes = kPreambleBytes + transmit_frame_.size();
    transmit_done_ps_ = clock_.now_ps() + wire_bytes * kWireByteTimePs;
}

void Dp8390::update() {
    if (transmit_pending_ && !transmission_stalled() && clock_.now_ps() >= transmit_done_ps_) {
        finish_transmission();
    }
}

uint64_t Dp8390::next_event_ps() const {
    if (transmit_pending_ && !transmission_stalled()) return transmit_done_ps_;
    return UINT64_MAX;
}

void Dp8390::finish_transmission() {
    transmit_pending_ = false;
    ++transmissions_finished_;
    if (transmissions_finished_ <= faults_.transmit_failures) {
        // Sixteen collisions in a row: the transmitter gives up.
        tsr_ = kTsrReserved | kTsrCol | kTsrAbt;
        ncr_ = kNcrExcessive;
        isr_ |= kIsrTxe;
        return;
    }
    ncr_ = 0;
    if (faults_.txe_without_ptx) {
        // The FIFO ran dry part way: the frame is cut short and never arrives.
        tsr_ = static_cast<uint8_t>((tsr_after_transmission(transmit_path_) & ~kTsrPtx) | kTsrFu);
        isr_ |= kIsrTxe;
        return;
    }
    tsr_ = tsr_after_transmission(transmit_path_);
    if (faults_.carrier_sense_wrong && path_returns_frame(transmit_path_)) tsr_ ^= kTsrCrs;
    const bool sni_silent = faults_.sni_no_receive && transmit_path_ == LoopbackPath::Sni;
    // Carrier sense comes from the SNI's decoder: with nothing decoded the
    // carrier is lost for the whole frame.
    if (sni_silent) tsr_ |= kTsrCrs;
    isr_ |= kIsrPtx;
    if (!path_returns_frame(transmit_path_) || sni_silent) return;
    if (faults_.sni_data_error && transmit_path_ == LoopbackPath::Sni) {
        std::vector<uint8_t> decoded = transmit_frame_;
        for (size_t i = kFrameHeaderBytes; i < decoded.size(); ++i) decoded[i] ^= kDecoderErrorBit;
        receive_looped(transmit_path_, decoded);
        return;
    }
    receive_looped(transmit_path_, transmit_frame_);
}

void Dp8390::count_tally(uint8_t index) {
    uint8_t& tally = tally_[index];
    if (tally < kTallyMaximum) ++tally;
    if ((tally & kTallyTopBit) != 0) isr_ |= kIsrCnt;
}

// A looped frame runs through the receive FIFO and the address filter and
// sets RSR, but it is not buffered in the receive ring, so PRX stays out of
// ISR and the ring pointers do not move.
void Dp8390::receive_looped(LoopbackPath path, const std::vector<uint8_t>& wire_bytes) {
    if (faults_.no_receive) return;
    fifo_.load(path, wire_bytes.data(), wire_bytes.size());
    if (wire_bytes.size() < kStationAddressLength) return;
    if (wire_bytes.size() < kMinimumFrameBytes && (rcr_ & kRcrAr) == 0) return;
    AddressFilterSetup filter;
    filter.rcr = rcr_;
    filter.physical = par_;
    filter.multicast = mar_;
    if (!address_accepted(filter, wire_bytes.data())) return;
    if (faults_.mpa_instead_of_prx) {
        rsr_ = kRsrMpa;
        count_tally(kTallyMissed);
        return;
    }
    rsr_ = kRsrPrx;
    if (is_group_address(wire_bytes.data())) rsr_ |= kRsrPhy;
}

}  // namespace sim
