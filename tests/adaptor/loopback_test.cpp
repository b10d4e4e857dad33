// Loopback of the utility's 64-byte test frame inside the controller
// (TCR 03h) and through the SNI (TCR 05h): a sound board gives the expected
// FIFO, TSR, RSR and ISR values, and each loopback fault its own symptom.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "tests/adaptor/pc_side.h"

namespace adaptor_test {
namespace {

using Fifo = std::array<uint8_t, 7>;

struct ExpectedRow {
    Fifo fifo;
    uint8_t tcr;
    uint8_t tsr_masked;
    uint8_t rsr;
    uint8_t isr;
};

const ExpectedRow kNicRow{{0x00, 0x30, 0x76, 0x32, 0x00, 0x30, 0x76}, 0x03, 0x13, 0x01, 0x02};
const ExpectedRow kSniRow{{0x40, 0x32, 0x76, 0x32, 0x40, 0x32, 0x76}, 0x05, 0x03, 0x01, 0x02};

struct LoopbackRun {
    uint8_t transmit = 0;  // transmit_frame's result
    uint8_t wait = 0;      // wait_transmit_done's result
    uint8_t receive = 0;   // check_received's result
    Fifo fifo{};
    uint8_t tsr = 0;
    uint8_t rsr = 0;
    uint8_t isr = 0;
};

LoopbackRun run_loopback(PcSide& pc, uint8_t tcr, const StationAddress& frame_address = kStation) {
    LoopbackRun run;
    pc.init_controller();
    run.transmit = pc.transmit_frame(PcSide::loopback_frame(frame_address), tcr);
    if (run.transmit != 0) return run;
    run.wait = pc.wait_transmit_done();
    run.tsr = pc.recorded_tsr();
    run.isr = pc.recorded_isr();
    if (run.wait != 0) return run;
    run.receive = pc.check_received();
    run.rsr = pc.recorded_rsr();
    run.fifo = pc.read_fifo_bytes();
    return run;
}

void expect_row(const LoopbackRun& run, const ExpectedRow& row) {
    EXPECT_EQ(run.transmit, 0);
    EXPECT_EQ(run.wait, 0);
    EXPECT_EQ(run.receive, 0);
    EXPECT_EQ(run.fifo, row.fifo);
    EXPECT_EQ(run.tsr & 0x13, row.tsr_masked);
    EXPECT_EQ(run.rsr, row.rsr);
    EXPECT_EQ(run.isr, row.isr);
}

bool matches_row(const LoopbackRun& run, const ExpectedRow& row) {
    return run.transmit == 0 && run.wait == 0 && run.receive == 0 && run.fifo == row.fifo &&
           (run.tsr & 0x13) == row.tsr_masked && run.rsr == row.rsr && run.isr == row.isr;
}

sim::AdaptorConfig with_fault(sim::AdaptorFault fault) {
    sim::AdaptorConfig config;
    config.faults = {fault};
    return config;
}

TEST(Loopback, ASoundBoardGivesTheExpectedRowsOnBothPaths) {
    PortHarness port;
    PcSide pc(port, LinkMode::One);
    ASSERT_EQ(pc.probe_unit(), 0);
    expect_row(run_loopback(pc, kTcrNicLoopback), kNicRow);
    expect_row(run_loopback(pc, kTcrSniLoopback), kSniRow);
    // And again: nothing of the first run lingers into the second.
    expect_row(run_loopback(pc, kTcrNicLoopback), kNicRow);
}

TEST(Loopback, TypeIILoopsBackTheSameThroughItsOwnLinkMode) {
    sim::AdaptorConfig config;
    config.link = 2;
    PortHarness port(config);
    PcSide pc(port, LinkMode::One);
    ASSERT_EQ(pc.probe_unit(), 2);
    expect_row(run_loopback(pc, kTcrNicLoopback), kNicRow);
    expect_row(run_loopback(pc, kTcrSniLoopback), kSniRow);
}

TEST(Loopback, TheTransmissionTakesItsTimeOnTheWire) {
    sim::AdaptorConfig config;
    config.link = 2;  // the fast cycle, so reads take little time
    PortHarness port(config);
    PcSide pc(port, LinkMode::Two);
    pc.init_controller();
    pc.write_register(kTcr, kTcrNicLoopback);
    pc.write_register(kTbcr0, 64);
    pc.write_register(kTbcr1, 0);
    pc.write_register(kCr, kCrTransmit);
    const uint64_t sent_ps = port.clock.now_ps();
    // Preamble and 64 bytes without FCS at 10 Mbit/s: 57.6 us.
    EXPECT_EQ(port.adaptor.next_event_ps(), sent_ps + 57600000ull);
    EXPECT_EQ(pc.read_register(kCr), 0x26);  // TXP still set
    EXPECT_EQ(pc.read_register(kIsr) & 0x0A, 0);
    port.wait_us(58);
    EXPECT_EQ(pc.read_register(kCr), 0x22);
    EXPECT_EQ(pc.read_register(kIsr) & 0x0A, 0x02);
    EXPECT_EQ(port.adaptor.next_event_ps(), UINT64_MAX);
}

TEST(Loopback, WithoutRemoteDmaCompletionTheFrameIsNeverSent) {
    PortHarness port(with_fault(sim::AdaptorFault::NoRdc));
    PcSide pc(port, LinkMode::One);
    EXPECT_EQ(run_loopback(pc, kTcrNicLoopback).transmit, 1);
    EXPECT_EQ(port.adaptor.controller().transmissions_started(), 0u);
}

TEST(Loopback, ATransmitterThatNeverSendsRunsOutTheWaitWithoutPtx) {
    PortHarness port(with_fault(sim::AdaptorFault::NoTransmit));
    PcSide pc(port, LinkMode::One);
    const LoopbackRun run = run_loopback(pc, kTcrNicLoopback);
    EXPECT_EQ(run.wait, 2);
    EXPECT_EQ(run.isr & 0x0A, 0);
    EXPECT_EQ(run.tsr & 0x01, 0);
    EXPECT_TRUE(port.adaptor.controller().transmitting());
}

TEST(Loopback, TxeWithoutPtxEndsTheWaitAtOnceAndFails) {
    PortHarness port(with_fault(sim::AdaptorFault::TxeWithoutPtx));
    PcSide pc(port, LinkMode::One);
    const uint64_t before = port.clock.now_ps();
    const LoopbackRun run = run_loopback(pc, kTcrNicLoopback);
    EXPECT_EQ(run.wait, 2);
    EXPECT_EQ(run.isr, 0x08);
    EXPECT_EQ(run.tsr & 0x01, 0);
    // The wait stopped at the first poll rather than running out.
    EXPECT_LT(port.clock.now_ps() - before, 10000ull * sim::kPicosecondsPerMicrosecond);
}

TEST(Loopback, ATransmitterFailingTwiceSucceedsOnTheThirdAttempt) {
    sim::AdaptorConfig config = with_fault(sim::AdaptorFault::TransmitFailsFirst);
    config.transmit_failures = 2;
    PortHarness port(config);
    PcSide pc(port, LinkMode::One);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const LoopbackRun failed = run_loopback(pc, kTcrNicLoopback);
        EXPECT_EQ(failed.wait, 2);
        EXPECT_EQ(failed.isr, 0x08);
        EXPECT_EQ(failed.tsr & 0x0C, 0x0C);  // collided and aborted
    }
    expect_row(run_loopback(pc, kTcrNicLoopback), kNicRow);
}

TEST(Loopback, NoReceiveLeavesRsrWithoutPrx) {
    PortHarness port(with_fault(sim::AdaptorFault::NoReceive));
    PcSide pc(port, LinkMode::One);
    const LoopbackRun run = run_loopback(pc, kTcrNicLoopback);
    EXPECT_EQ(run.wait, 0);
    EXPECT_EQ(run.receive, 4);
    EXPECT_EQ(run.rsr, 0x00);
}

TEST(Loopback, AFrameForAnotherStationIsNotReceived) {
    PortHarness port;
    PcSide pc(port, LinkMode::One);
    const LoopbackRun run = run_loopback(pc, kTcrNicLoopback, {0x00, 0x54, 0x56, 0x99, 0x99, 0x99});
    EXPECT_EQ(run.wait, 0);
    EXPECT_EQ(run.receive, 4);
}

struct DataFault {
    const char* name;
    sim::AdaptorConfig config;
};

class LoopbackDataFault : public ::testing::TestWithParam<DataFault> {};

// Faults that let the frame go round but spoil what comes back: every one
// of them must fail the comparison on both paths.
TEST_P(LoopbackDataFault, TheResultDiffersFromTheExpectedRows) {
    PortHarness port(GetParam().config);
    PcSide pc(port, LinkMode::One);
    const LoopbackRun nic = run_loopback(pc, kTcrNicLoopback);
    const LoopbackRun sni = run_loopback(pc, kTcrSniLoopback);
    EXPECT_EQ(nic.receive, 0);
    EXPECT_FALSE(matches_row(nic, kNicRow));
    EXPECT_FALSE(matches_row(sni, kSniRow));
}

DataFault stuck_frame_bit() {
    // Byte 38h of the frame (56h) sits in the transmit page at 2038h.
    DataFault fault{"stuck bit in the frame", with_fault(sim::AdaptorFault::RamFail)};
    fault.config.ram_fail_address = 0x2038;
    fault.config.ram_fail_bit = 0;
    fault.config.ram_fail_stuck_high = true;
    return fault;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LoopbackDataFault,
    ::testing::Values(DataFault{"MPA", with_fault(sim::AdaptorFault::MpaInsteadOfPrx)},
                      DataFault{"FIFO", with_fault(sim::AdaptorFault::FifoMismatch)},
                      DataFault{"CRS", with_fault(sim::AdaptorFault::CarrierSenseWrong)},
                      stuck_frame_bit()),
    [](const ::testing::TestParamInfo<DataFault>& info) {
        std::string name = info.param.name;
        for (char& c : name) {
            if (c == ' ') c = '_';
        }
        return name;
    });

TEST(Loopback, EachDataFaultShowsWhereItShould) {
    {
        PortHarness port(with_fault(sim::AdaptorFault::MpaInsteadOfPrx));
        PcSide pc(port, LinkMode::One);
        const LoopbackRun run = run_loopback(pc, kTcrNicLoopback);
        EXPECT_EQ(run.rsr, 0x10);
        EXPECT_EQ(run.fifo, kNicRow.fifo);
    }
    {
        PortHarness port(with_fault(sim::AdaptorFault::FifoMismatch));
        PcSide pc(port, LinkMode::One);
        const LoopbackRun run = run_loopback(pc, kTcrNicLoopback);
        EXPECT_NE(run.fifo, kNicRow.fifo);
        EXPECT_EQ(run.rsr, 0x01);
        EXPECT_EQ(run.tsr & 0x13, 0x13);
    }
    {
        PortHarness port(with_fault(sim::AdaptorFault::CarrierSenseWrong));
        PcSide pc(port, LinkMode::One);
        EXPECT_EQ(run_loopback(pc, kTcrNicLoopback).tsr & 0x13, 0x03);
        EXPECT_EQ(run_loopback(pc, kTcrSniLoopback).tsr & 0x13, 0x13);
    }
}

// The faults of the serial network interface: the internal loopback stays
// sound, and the SNI loopback shows each fault's own symptom.
TEST(Loopback, SniFaultsLeaveTheInternalPathSound) {
    struct Case {
        const char* name;
        sim::AdaptorFault fault;
        uint8_t transmit, wait, receive;
    };
    const Case cases[] = {
        {"no remote DMA", sim::AdaptorFault::SniNoRdc, 1, 0, 0},
        {"no transmit clock", sim::AdaptorFault::SniNoTransmit, 0, 2, 0},
        {"nothing decoded", sim::AdaptorFault::SniNoReceive, 0, 0, 4},
        {"decoder bit errors", sim::AdaptorFault::SniDataError, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PortHarness port(with_fault(c.fault));
        PcSide pc(port, LinkMode::One);
        expect_row(run_loopback(pc, kTcrNicLoopback), kNicRow);
        const LoopbackRun sni = run_loopback(pc, kTcrSniLoopback);
        EXPECT_EQ(sni.transmit, c.transmit);
        EXPECT_EQ(sni.wait, c.wait);
        EXPECT_EQ(sni.receive, c.receive);
        EXPECT_FALSE(matches_row(sni, kSniRow));
        // The fault goes with the SNI loopback: the internal path passes after it.
        expect_row(run_loopback(pc, kTcrNicLoopback), kNicRow);
    }
    {
        // No decoder output: the carrier is lost as well.
        PortHarness port(with_fault(sim::AdaptorFault::SniNoReceive));
        PcSide pc(port, LinkMode::One);
        EXPECT_EQ(run_loopback(pc, kTcrSniLoopback).tsr & 0x13, 0x13);
    }
    {
        // The payload comes back changed, the status bytes as a sound board's.
        PortHarness port(with_fault(sim::AdaptorFault::SniDataError));
        PcSide pc(port, LinkMode::One);
        const LoopbackRun run = run_loopback(pc, kTcrSniLoopback);
        EXPECT_NE(run.fifo, kSniRow.fifo);
        EXPECT_EQ(run.fifo[0], 0x40);
        EXPECT_EQ(run.fifo[1], 0x32);
        EXPECT_EQ(run.rsr, 0x01);
        EXPECT_EQ(run.tsr & 0x13, 0x03);
    }
}

TEST(Loopback, WithFcsGeneratedTheFifoEndsWithTheFcs) {
    // TCR 02h: internal loopback with the CRC appended; the FIFO's last
    // bytes are then the FCS, no longer the payload.
    PortHarness port;
    PcSide pc(port, LinkMode::One);
    const LoopbackRun run = run_loopback(pc, 0x02);
    EXPECT_EQ(run.receive, 0);
    EXPECT_NE(run.fifo, kNicRow.fifo);
    EXPECT_EQ(run.fifo[0], 0x00);  // lane bytes of the internal path
    EXPECT_EQ(run.fifo[1], 0x30);
}

}  // namespace
}  // namespace adaptor_test
