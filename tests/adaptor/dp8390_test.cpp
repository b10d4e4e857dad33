// The controller model on its own, driven by its registers and its remote
// DMA port as the DP8390 datasheet describes them: the power-on state, the
// pages, ISR's write-1-to-clear, the tally counters, remote DMA (of zero
// length, across the receive ring's end and the address space's end) and the
// transmitter's time on the virtual clock. No code of the system takes part,
// so a misreading shared by the link code and the model cannot pass here.
//
// The register numbers and bits are written out below from the datasheet's
// tables rather than taken from sim/adaptor/dp8390_registers.h, which is
// the model under test.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sim/adaptor/adaptor_faults.h"
#include "sim/adaptor/buffer_ram.h"
#include "sim/adaptor/dp8390.h"
#include "sim/virtual_clock.h"

namespace {

// CR, at offset 00h of every page.
constexpr uint8_t CR = 0x00;
constexpr uint8_t STP = 0x01, STA = 0x02, TXP = 0x04;
constexpr uint8_t RD_READ = 0x08, RD_WRITE = 0x10, RD_ABORT = 0x20;
constexpr uint8_t PAGE0 = 0x00, PAGE1 = 0x40, PAGE2 = 0x80;
constexpr uint8_t kPageBits = 0xC0;
// Page 0, written.
constexpr uint8_t PSTART = 0x01, PSTOP = 0x02, BNRY = 0x03, TPSR = 0x04, TBCR0 = 0x05, TBCR1 = 0x06,
                  ISR = 0x07, RSAR0 = 0x08, RSAR1 = 0x09, RBCR0 = 0x0A, RBCR1 = 0x0B, RCR = 0x0C,
                  TCR = 0x0D, DCR = 0x0E, IMR = 0x0F;
// Page 0, read.
constexpr uint8_t CLDA0 = 0x01, TSR = 0x04, NCR = 0x05, CRDA0 = 0x08, CRDA1 = 0x09, RSR = 0x0C,
                  CNTR0 = 0x0D, CNTR1 = 0x0E, CNTR2 = 0x0F;
// Page 1.
constexpr uint8_t PAR0 = 0x01, CURR = 0x07, MAR0 = 0x08;
// ISR bits.
constexpr uint8_t ISR_PTX = 0x02, ISR_CNT = 0x20, ISR_RDC = 0x40, ISR_RST = 0x80;
// TSR bits.
constexpr uint8_t TSR_PTX = 0x01, TSR_CRS = 0x10, TSR_CDH = 0x40;
// RSR bits.
constexpr uint8_t RSR_MPA = 0x10;
// TCR: CRC inhibit and the internal loopback (LB = 01).
constexpr uint8_t TCR_CRC = 0x01, TCR_LOOP_INTERNAL = 0x02;
// RCR: accept broadcast.
constexpr uint8_t RCR_AB = 0x04;

// 10 Mbit/s: a byte takes 800 ns; every frame has 8 bytes of preamble and
// start delimiter ahead of it, and 4 bytes of FCS unless CRC is inhibited.
constexpr uint64_t kByteTimePs = 800000;
constexpr uint64_t kPreambleBytes = 8;
constexpr uint64_t kFcsBytes = 4;

class ControllerTest : public ::testing::Test {
protected:
    explicit ControllerTest(const sim::AdaptorFaults& faults = sim::AdaptorFaults())
        : ram_(32), nic_(ram_, clock_, faults, false) {}

    uint8_t read(uint8_t page, uint8_t offset) {
        select(page);
        return nic_.read_register(offset);
    }
    void write(uint8_t page, uint8_t offset, uint8_t value) {
        select(page);
        nic_.write_register(offset, value);
    }
    // Selects a page with CR, keeping the controller started or stopped.
    // CR is written only to change the page: a write with the abort command
    // would end a remote DMA under way.
    void select(uint8_t page) {
        const uint8_t cr = nic_.read_register(CR);
        if ((cr & kPageBits) == page) return;
        nic_.write_register(CR, static_cast<uint8_t>(page | RD_ABORT | (cr & (STP | STA))));
    }
    void start() { nic_.write_register(CR, PAGE0 | RD_ABORT | STA); }

    void remote_setup(uint16_t address, uint16_t count) {
        write(PAGE0, RSAR0, static_cast<uint8_t>(address & 0xFF));
        write(PAGE0, RSAR1, static_cast<uint8_t>(address >> 8));
        write(PAGE0, RBCR0, static_cast<uint8_t>(count & 0xFF));
        write(PAGE0, RBCR1, static_cast<uint8_t>(count >> 8));
    }
    uint16_t current_remote_address() {
        return static_cast<uint16_t>(read(PAGE0, CRDA0) | read(PAGE0, CRDA1) << 8);
    }

    // A frame of `length` bytes at page `page` of buffer RAM, addressed to
    // everyone, sent through the internal loopback.
    void transmit_broadcast(uint8_t page, uint16_t length, uint8_t tcr_extra = 0) {
        const uint16_t first = static_cast<uint16_t>(page << 8);
        for (uint16_t i = 0; i < length; ++i) {
            ram_.write(static_cast<uint16_t>(first + i), i < 6 ? 0xFF : static_cast<uint8_t>(i));
        }
        write(PAGE0, TCR, static_cast<uint8_t>(TCR_LOOP_INTERNAL | tcr_extra));
        write(PAGE0, RCR, RCR_AB);
        write(PAGE0, TPSR, page);
        write(PAGE0, TBCR0, static_cast<uint8_t>(length & 0xFF));
        write(PAGE0, TBCR1, static_cast<uint8_t>(length >> 8));
        nic_.write_register(CR, PAGE0 | RD_ABORT | STA | TXP);
    }

    sim::VirtualClock clock_;
    sim::BufferRam ram_;
    sim::Dp8390 nic_;
};

// --- Power-on state and pages ----------------------------------------------------

TEST_F(ControllerTest, PowerOnStateIsStoppedWithResetStatusAndEveryInterruptMasked) {
    EXPECT_EQ(nic_.read_register(CR), 0x21);  // STP, remote DMA aborted, page 0
    EXPECT_EQ(nic_.read_register(ISR), ISR_RST);
    // Page 2 reads back the set-up registers.
    EXPECT_EQ(read(PAGE2, DCR), 0x04);  // LAS
    EXPECT_EQ(read(PAGE2, IMR), 0x00);
    EXPECT_EQ(read(PAGE2, TCR), 0x00);
}

TEST_F(ControllerTest, CommandRegisterReadsTheSameFromEveryPage) {
    for (const uint8_t page : {PAGE0, PAGE1, PAGE2}) {
        select(page);
        EXPECT_EQ(nic_.read_register(CR), page | RD_ABORT | STP) << int{page};
    }
}

TEST_F(ControllerTest, PageZeroSetUpRegistersReadBackOnPageTwo) {
    struct Case {
        uint8_t offset;
        uint8_t value;
    };
    const Case cases[] = {{PSTART, 0x26}, {PSTOP, 0x40}, {TPSR, 0x20}, {RCR, 0x04},
                          {TCR, 0x02},    {DCR, 0x48},   {IMR, 0x11}};
    for (const Case& c : cases) write(PAGE0, c.offset, c.value);
    for (const Case& c : cases) EXPECT_EQ(read(PAGE2, c.offset), c.value) << int{c.offset};
    // The same offsets read on page 0 are other registers: CLDA0, TSR, RSR
    // and the tallies, none of which holds what was written.
    EXPECT_EQ(read(PAGE0, CLDA0), 0x00);
    EXPECT_EQ(read(PAGE0, TSR), 0x00);
    EXPECT_EQ(read(PAGE0, CNTR2), 0x00);
}

TEST_F(ControllerTest, PageOneHoldsTheStationAddressCurrentPageAndMulticastHash) {
    for (uint8_t i = 0; i < 6; ++i) write(PAGE1, PAR0 + i, static_cast<uint8_t>(0xA0 + i));
    write(PAGE1, CURR, 0x27);
    for (uint8_t i = 0; i < 8; ++i) write(PAGE1, MAR0 + i, static_cast<uint8_t>(1u << i));
    write(PAGE0, BNRY, 0x26);

    for (uint8_t i = 0; i < 6; ++i) EXPECT_EQ(read(PAGE1, PAR0 + i), 0xA0 + i) << int{i};
    EXPECT_EQ(read(PAGE1, CURR), 0x27);
    for (uint8_t i = 0; i < 8; ++i) EXPECT_EQ(read(PAGE1, MAR0 + i), 1u << i) << int{i};
    // Page 1's writes at 03h and 07h are PAR2 and CURR, not BNRY and ISR.
    EXPECT_EQ(read(PAGE0, BNRY), 0x26);
    EXPECT_EQ(read(PAGE0, ISR), ISR_RST);
}

// --- ISR ---------------------------------------------------------------------------

TEST_F(ControllerTest, InterruptStatusBitsClearOnlyWhereAOneIsWritten) {
    start();
    EXPECT_EQ(read(PAGE0, ISR), 0x00) << "STA clears RST";
    // A remote read of no bytes completes at once; a looped frame sets PTX.
    remote_setup(0x2000, 0);
    nic_.write_register(CR, PAGE0 | STA | RD_READ);
    transmit_broadcast(0x20, 64);
    clock_.advance_ps(kByteTimePs * 1000);
    ASSERT_EQ(read(PAGE0, ISR), ISR_RDC | ISR_PTX);

    write(PAGE0, ISR, 0x00);
    EXPECT_EQ(read(PAGE0, ISR), ISR_RDC | ISR_PTX) << "writing 0 changes nothing";
    write(PAGE0, ISR, ISR_RDC);
    EXPECT_EQ(read(PAGE0, ISR), ISR_PTX);
    write(PAGE0, ISR, 0xFF);
    EXPECT_EQ(read(PAGE0, ISR), 0x00);
}

TEST_F(ControllerTest, ResetStatusFollowsStopAndStartNotWrites) {
    write(PAGE0, ISR, ISR_RST);
    EXPECT_EQ(read(PAGE0, ISR), ISR_RST) << "RST is not cleared by writing 1";
    start();
    EXPECT_EQ(read(PAGE0, ISR) & ISR_RST, 0);
    nic_.write_register(CR, PAGE0 | RD_ABORT | STP);
    EXPECT_EQ(read(PAGE0, ISR) & ISR_RST, ISR_RST);
}

// --- Tally counters --------------------------------------------------------------------

class MissedFrames : public ControllerTest {
protected:
    static sim::AdaptorFaults missing() {
        sim::AdaptorFaults faults;
        faults.mpa_instead_of_prx = true;
        return faults;
    }
    MissedFrames() : ControllerTest(missing()) {}

    void miss_frames(int count) {
        for (int i = 0; i < count; ++i) {
            transmit_broadcast(0x20, 64);
            clock_.advance_ps(kByteTimePs * 100);
        }
    }
};

TEST_F(MissedFrames, TheMissedPacketTallyCountsAndClearsWhenRead) {
    start();
    miss_frames(3);
    EXPECT_EQ(read(PAGE0, RSR) & RSR_MPA, RSR_MPA);
    EXPECT_EQ(read(PAGE0, CNTR0), 0);
    EXPECT_EQ(read(PAGE0, CNTR1), 0);
    EXPECT_EQ(read(PAGE0, CNTR2), 3);
    EXPECT_EQ(read(PAGE0, CNTR2), 0) << "the read cleared it";
    miss_frames(1);
    EXPECT_EQ(read(PAGE0, CNTR2), 1);
}

// CNT is set once the most significant bit of a tally is set (128 counts),
// and a tally stops at 192 (C0h).
TEST_F(MissedFrames, ATallyReachingItsTopBitSetsCntAndStopsAt192) {
    start();
    miss_frames(127);
    EXPECT_EQ(read(PAGE0, ISR) & ISR_CNT, 0);
    miss_frames(1);
    EXPECT_EQ(read(PAGE0, ISR) & ISR_CNT, ISR_CNT);
    miss_frames(80);
    EXPECT_EQ(read(PAGE0, CNTR2), 0xC0);
    write(PAGE0, ISR, ISR_CNT);
    EXPECT_EQ(read(PAGE0, ISR) & ISR_CNT, 0);
}

// --- Remote DMA ------------------------------------------------------------------------

TEST_F(ControllerTest, RemoteWriteStoresFromRsarAndCompletesOnTheLastByte) {
    start();
    remote_setup(0x3000, 3);
    nic_.write_register(CR, PAGE0 | STA | RD_WRITE);
    nic_.remote_dma_write(0x11);
    nic_.remote_dma_write(0x22);
    EXPECT_EQ(read(PAGE0, ISR) & ISR_RDC, 0) << "one byte still to come";
    EXPECT_EQ(current_remote_address(), 0x3002);
    nic_.remote_dma_write(0x33);
    EXPECT_EQ(read(PAGE0, ISR) & ISR_RDC, ISR_RDC);
    nic_.remote_dma_write(0x44);  // after the count: nothing moves
    EXPECT_EQ(ram_.read(0x3000), 0x11);
    EXPECT_EQ(ram_.read(0x3001), 0x22);
    EXPECT_EQ(ram_.read(0x3002), 0x33);
    EXPECT_NE(ram_.read(0x3003), 0x44);
    EXPECT_EQ(current_remote_address(), 0x3003);
}

TEST_F(ControllerTest, RemoteDmaOfZeroBytesCompletesAtOnceAndMovesNothing) {
    start();
    ram_.write(0x2400, 0x5A);
    for (const uint8_t command : {RD_WRITE, RD_READ}) {
        write(PAGE0, ISR, 0xFF);
        remote_setup(0x2400, 0);
        nic_.write_register(CR, PAGE0 | STA | command);
        EXPECT_EQ(read(PAGE0, ISR), ISR_RDC) << int{command};
        nic_.remote_dma_write(0x00);
        EXPECT_EQ(nic_.remote_dma_read(), sim::kRemoteDmaIdleRead);
        EXPECT_EQ(current_remote_address(), 0x2400);
    }
    EXPECT_EQ(ram_.read(0x2400), 0x5A);
}

// The receive ring bounds the local DMA, which stores received frames;
// remote DMA runs straight on across PSTOP, as a RAM test of the whole
// buffer through remote DMA needs. At the end of the 64 KB address space
// the address wraps to 0000h.
TEST_F(ControllerTest, RemoteDmaRunsOnAcrossTheRingEndAndWrapsAtTheAddressSpaceEnd) {
    write(PAGE0, PSTART, 0x26);
    write(PAGE0, PSTOP, 0x40);
    start();
    remote_setup(0x3FFE, 4);
    nic_.write_register(CR, PAGE0 | STA | RD_WRITE);
    for (const uint8_t value : {0xA1, 0xA2, 0xA3, 0xA4}) nic_.remote_dma_write(value);
    EXPECT_EQ(current_remote_address(), 0x4002);
    EXPECT_EQ(ram_.read(0x3FFF), 0xA2);
    EXPECT_EQ(ram_.read(0x4000), 0xA3);
    EXPECT_NE(ram_.read(0x2600), 0xA3) << "nothing wrapped to PSTART";

    remote_setup(0x3FFE, 4);
    nic_.write_register(CR, PAGE0 | STA | RD_READ);
    std::vector<uint8_t> back;
    for (int i = 0; i < 4; ++i) back.push_back(nic_.remote_dma_read());
    EXPECT_EQ(back, (std::vector<uint8_t>{0xA1, 0xA2, 0xA3, 0xA4}));

    remote_setup(0xFFFF, 2);
    nic_.write_register(CR, PAGE0 | STA | RD_READ);
    nic_.remote_dma_read();
    nic_.remote_dma_read();
    EXPECT_EQ(current_remote_address(), 0x0001);
}

TEST_F(ControllerTest, AbortEndsARemoteDmaBeforeItsCount) {
    start();
    remote_setup(0x2800, 4);
    nic_.write_register(CR, PAGE0 | STA | RD_WRITE);
    nic_.remote_dma_write(0x01);
    nic_.write_register(CR, PAGE0 | STA | RD_ABORT);
    nic_.remote_dma_write(0x02);
    EXPECT_EQ(ram_.read(0x2800), 0x01);
    EXPECT_NE(ram_.read(0x2801), 0x02);
    EXPECT_EQ(current_remote_address(), 0x2801);
}

// --- Transmission on the virtual clock ------------------------------------------------

TEST_F(ControllerTest, ATransmissionTakesItsBitTimeAndEndsWithPtx) {
    struct Case {
        uint16_t length;
        uint8_t tcr_extra;
        uint64_t wire_bytes;
    };
    for (const Case c :
         {Case{60, 0, kPreambleBytes + 60 + kFcsBytes}, Case{60, TCR_CRC, kPreambleBytes + 60},
          Case{1514, 0, kPreambleBytes + 1514 + kFcsBytes}}) {
        SCOPED_TRACE(c.length);
        start();
        write(PAGE0, ISR, 0xFF);
        const uint64_t sent_at = clock_.now_ps();
        transmit_broadcast(0x20, c.length, c.tcr_extra);
        EXPECT_EQ(nic_.read_register(CR) & TXP, TXP);
        EXPECT_EQ(nic_.next_event_ps(), sent_at + c.wire_bytes * kByteTimePs);

        clock_.advance_to_ps(sent_at + c.wire_bytes * kByteTimePs - 1);
        EXPECT_EQ(nic_.read_register(CR) & TXP, TXP) << "one picosecond early";
        EXPECT_EQ(read(PAGE0, ISR) & ISR_PTX, 0);

        clock_.advance_ps(1);
        EXPECT_EQ(nic_.read_register(CR) & TXP, 0);
        EXPECT_EQ(read(PAGE0, ISR) & ISR_PTX, ISR_PTX);
        // Looped inside the controller: no carrier and no heartbeat reached
        // it, and nothing collided.
        const uint8_t tsr = read(PAGE0, TSR);
        EXPECT_EQ(tsr & (TSR_PTX | TSR_CRS | TSR_CDH), TSR_PTX | TSR_CRS | TSR_CDH);
        EXPECT_EQ(read(PAGE0, NCR), 0);
        EXPECT_EQ(nic_.next_event_ps(), UINT64_MAX);
    }
}

// --- Anything at all ---------------------------------------------------------------------

// Random register writes, reads and remote DMA bytes with the clock moving
// must not crash the model, and the RESET pin brings back the power-on
// state after them.
TEST_F(ControllerTest, ARandomBurstOfAccessesEndsInAResetLikePowerOn) {
    uint32_t seed = 0x8390;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<uint8_t>(seed >> 16);
    };
    for (int i = 0; i < 20000; ++i) {
        const uint8_t what = next() % 4;
        const uint8_t offset = next() % 16;
        if (what == 0) nic_.write_register(offset, next());
        if (what == 1) nic_.read_register(offset);
        if (what == 2) nic_.remote_dma_write(next());
        if (what == 3) nic_.remote_dma_read();
        clock_.advance_ps(static_cast<uint64_t>(next()) * kByteTimePs);
    }
    nic_.reset();
    EXPECT_EQ(nic_.read_register(CR), 0x21);
    EXPECT_EQ(nic_.read_register(ISR), ISR_RST);
    EXPECT_EQ(read(PAGE2, DCR), 0x04);
    EXPECT_EQ(read(PAGE2, IMR), 0x00);
    EXPECT_EQ(read(PAGE2, TCR), 0x00);
}

}  // namespace
