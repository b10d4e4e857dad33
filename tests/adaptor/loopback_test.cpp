// Loopback of the utility's 64-byte test frame inside the controller
// (TCR 03h) and through the SNI (TCR 05h), sent and checked by the utility's
// own loopback routines: a sound board gives the expected FIFO, TSR, RSR and
// ISR values, and each loopback fault its own symptom.
#include "diagnostics/loopback.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "adaptor/adaptor_fixture.h"
#include "link/controller_access.h"
#include "link/controller_registers.h"
#include "link/unit_detection.h"

namespace adaptor_test {
namespace {

using Fifo = std::array<uint8_t, kFifoBytesRead>;
using Address = std::array<uint8_t, kEthernetAddressBytes>;

struct ExpectedRow {
    Fifo fifo;
    uint8_t tcr;
    uint8_t tsr_masked;
    uint8_t rsr;
    uint8_t isr;
};

const ExpectedRow kNicRow{{0x00, 0x30, 0x76, 0x32, 0x00, 0x30, 0x76}, 0x03, 0x13, 0x01, 0x02};
const ExpectedRow kSniRow{{0x40, 0x32, 0x76, 0x32, 0x40, 0x32, 0x76}, 0x05, 0x03, 0x01, 0x02};

const Address kOwnStation{kStation[0], kStation[1], kStation[2],
                          kStation[3], kStation[4], kStation[5]};

struct LoopbackRun {
    uint8_t transmit = 0;  // transmit_frame's result
    uint8_t wait = 0;      // wait_transmit_done's result
    uint8_t receive = 0;   // check_received's result
    Fifo fifo{};
    uint8_t tsr = 0;
    uint8_t rsr = 0;
    uint8_t isr = 0;
    uint64_t wait_ps = 0;  // how long wait_transmit_done took
};

LoopbackRun run_loopback(AdaptorBench& bench, uint8_t tcr,
                         const Address& frame_address = kOwnStation) {
    LoopbackRun run;
    init_controller();
    LoopbackFrame frame;
    build_loopback_frame(frame, frame_address.data(), frame_address.data());
    run.transmit = transmit_frame(frame, loopback_frame_bytes(), tcr);
    if (run.transmit != 0) return run;
    const uint64_t before = bench.now_ps();
    run.wait = wait_transmit_done();
    run.wait_ps = bench.now_ps() - before;
    run.tsr = loopback_status.tsr;
    run.isr = loopback_status.isr;
    if (run.wait != 0) return run;
    run.receive = check_received();
    run.rsr = loopback_status.rsr;
    read_fifo_bytes(run.fifo.data());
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
    AdaptorBench bench;
    ASSERT_EQ(probe_unit(), ProbeAnsweredMode1);
    const LoopbackRun nic = run_loopback(bench, kTcrNicLoopback);
    expect_row(nic, kNicRow);
    EXPECT_EQ(loopback_result_differs(nic.fifo.data(), kNicLoopbackRow), 0);
    // The frame went into the transmit page byte for byte.
    LoopbackFrame frame;
    build_loopback_frame(frame, kStation, kStation);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&frame);
    for (uint16_t i = 0; i < loopback_frame_bytes(); ++i) {
        EXPECT_EQ(bench.adaptor().ram().read(static_cast<uint16_t>(0x2000 + i)), bytes[i]) << i;
    }
    const LoopbackRun sni = run_loopback(bench, kTcrSniLoopback);
    expect_row(sni, kSniRow);
    EXPECT_EQ(loopback_result_differs(sni.fifo.data(), kSniLoopbackRow), 0);
    // And again: nothing of the first run lingers into the second.
    expect_row(run_loopback(bench, kTcrNicLoopback), kNicRow);
}

TEST(Loopback, TypeIILoopsBackTheSameThroughItsOwnLinkMode) {
    sim::AdaptorConfig config;
    config.link = 2;
    AdaptorBench bench(config);
    ASSERT_EQ(probe_unit(), ProbeAnsweredMode2);
    expect_row(run_loopback(bench, kTcrNicLoopback), kNicRow);
    expect_row(run_loopback(bench, kTcrSniLoopback), kSniRow);
}

TEST(Loopback, TheTransmissionTakesItsTimeOnTheWire) {
    sim::AdaptorConfig config;
    config.link = 2;  // the fast cycle, so reads take little time
    AdaptorBench bench(config, LinkMode::Mode2);
    init_controller();
    write_register(kRegTransmitConfig, kTcrNicLoopback);
    write_register(kRegTransmitCount0, 64);
    write_register(kRegTransmitCount1, 0);
    bench.start_trace();
    write_register(kRegCommand, kCmdTransmit);
    // The command takes effect with the exchange's last access.
    ASSERT_FALSE(bench.trace().empty());
    const uint64_t sent_ps = bench.trace().back().time_ps;
    // Preamble and 64 bytes without FCS at 10 Mbit/s: 57.6 us.
    EXPECT_EQ(bench.adaptor().next_event_ps(), sent_ps + 57600000ull);
    EXPECT_EQ(read_register(kRegCommand), 0x26);  // TXP still set
    EXPECT_EQ(read_register(kRegInterruptStatus) & 0x0A, 0);
    bench.wait_us(58);
    EXPECT_EQ(read_register(kRegCommand), 0x22);
    EXPECT_EQ(read_register(kRegInterruptStatus) & 0x0A, 0x02);
    EXPECT_EQ(bench.adaptor().next_event_ps(), UINT64_MAX);
}

TEST(Loopback, WithoutRemoteDmaCompletionTheFrameIsNeverSent) {
    AdaptorBench bench(with_fault(sim::AdaptorFault::NoRdc));
    EXPECT_EQ(run_loopback(bench, kTcrNicLoopback).transmit, 1);
    EXPECT_EQ(bench.adaptor().controller().transmissions_started(), 0u);
}

TEST(Loopback, ATransmitterThatNeverSendsRunsOutTheWaitWithoutPtx) {
    AdaptorBench bench(with_fault(sim::AdaptorFault::NoTransmit));
    const LoopbackRun run = run_loopback(bench, kTcrNicLoopback);
    EXPECT_EQ(run.wait, 2);
    EXPECT_EQ(run.isr & 0x0A, 0);
    EXPECT_EQ(run.tsr & 0x01, 0);
    EXPECT_TRUE(bench.adaptor().controller().transmitting());
}

TEST(Loopback, TxeWithoutPtxEndsTheWaitAtOnceAndFails) {
    AdaptorBench bench(with_fault(sim::AdaptorFault::TxeWithoutPtx));
    const LoopbackRun run = run_loopback(bench, kTcrNicLoopback);
    EXPECT_EQ(run.wait, 2);
    EXPECT_EQ(run.isr, 0x08);
    EXPECT_EQ(run.tsr & 0x01, 0);
    // The wait stopped at the first poll rather than running out.
    EXPECT_LT(run.wait_ps, 10000ull * sim::kPicosecondsPerMicrosecond);
}

TEST(Loopback, ATransmitterFailingTwiceSucceedsOnTheThirdAttempt) {
    sim::AdaptorConfig config = with_fault(sim::AdaptorFault::TransmitFailsFirst);
    config.transmit_failures = 2;
    AdaptorBench bench(config);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const LoopbackRun failed = run_loopback(bench, kTcrNicLoopback);
        EXPECT_EQ(failed.wait, 2);
        EXPECT_EQ(failed.isr, 0x08);
        EXPECT_EQ(failed.tsr & 0x0C, 0x0C);  // collided and aborted
    }
    expect_row(run_loopback(bench, kTcrNicLoopback), kNicRow);
}

TEST(Loopback, NoReceiveLeavesRsrWithoutPrx) {
    AdaptorBench bench(with_fault(sim::AdaptorFault::NoReceive));
    const LoopbackRun run = run_loopback(bench, kTcrNicLoopback);
    EXPECT_EQ(run.wait, 0);
    EXPECT_EQ(run.receive, 4);
    EXPECT_EQ(run.rsr, 0x00);
}

TEST(Loopback, AFrameForAnotherStationIsNotReceived) {
    AdaptorBench bench;
    const LoopbackRun run =
        run_loopback(bench, kTcrNicLoopback, {0x00, 0x54, 0x56, 0x99, 0x99, 0x99});
    EXPECT_EQ(run.wait, 0);
    EXPECT_EQ(run.receive, 4);
}

struct DataFault {
    const char* name;
    sim::AdaptorConfig config;
};

class LoopbackDataFault : public ::testing::TestWithParam<DataFault> {};

// Faults that let the frame go round but spoil what comes back: every one
// of them must fail the comparison on both paths, by the test's own
// expectations and by the utility's check.
TEST_P(LoopbackDataFault, TheResultDiffersFromTheExpectedRows) {
    AdaptorBench bench(GetParam().config);
    const LoopbackRun nic = run_loopback(bench, kTcrNicLoopback);
    const uint8_t nic_differs = loopback_result_differs(nic.fifo.data(), kNicLoopbackRow);
    const LoopbackRun sni = run_loopback(bench, kTcrSniLoopback);
    const uint8_t sni_differs = loopback_result_differs(sni.fifo.data(), kSniLoopbackRow);
    EXPECT_EQ(nic.receive, 0);
    EXPECT_FALSE(matches_row(nic, kNicRow));
    EXPECT_FALSE(matches_row(sni, kSniRow));
    EXPECT_EQ(nic_differs, 1);
    EXPECT_EQ(sni_differs, 1);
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
        AdaptorBench bench(with_fault(sim::AdaptorFault::MpaInsteadOfPrx));
        const LoopbackRun run = run_loopback(bench, kTcrNicLoopback);
        EXPECT_EQ(run.rsr, 0x10);
        EXPECT_EQ(run.fifo, kNicRow.fifo);
    }
    {
        AdaptorBench bench(with_fault(sim::AdaptorFault::FifoMismatch));
        const LoopbackRun run = run_loopback(bench, kTcrNicLoopback);
        EXPECT_NE(run.fifo, kNicRow.fifo);
        EXPECT_EQ(run.rsr, 0x01);
        EXPECT_EQ(run.tsr & 0x13, 0x13);
    }
    {
        AdaptorBench bench(with_fault(sim::AdaptorFault::CarrierSenseWrong));
        EXPECT_EQ(run_loopback(bench, kTcrNicLoopback).tsr & 0x13, 0x03);
        EXPECT_EQ(run_loopback(bench, kTcrSniLoopback).tsr & 0x13, 0x13);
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
        AdaptorBench bench(with_fault(c.fault));
        expect_row(run_loopback(bench, kTcrNicLoopback), kNicRow);
        const LoopbackRun sni = run_loopback(bench, kTcrSniLoopback);
        EXPECT_EQ(sni.transmit, c.transmit);
        EXPECT_EQ(sni.wait, c.wait);
        EXPECT_EQ(sni.receive, c.receive);
        EXPECT_FALSE(matches_row(sni, kSniRow));
        // The fault goes with the SNI loopback: the internal path passes after it.
        expect_row(run_loopback(bench, kTcrNicLoopback), kNicRow);
    }
    {
        // No decoder output: the carrier is lost as well.
        AdaptorBench bench(with_fault(sim::AdaptorFault::SniNoReceive));
        EXPECT_EQ(run_loopback(bench, kTcrSniLoopback).tsr & 0x13, 0x13);
    }
    {
        // The payload comes back changed, the status bytes as a sound board's.
        AdaptorBench bench(with_fault(sim::AdaptorFault::SniDataError));
        const LoopbackRun run = run_loopback(bench, kTcrSniLoopback);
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
    AdaptorBench bench;
    const LoopbackRun run = run_loopback(bench, kTcrInternalLoopback);
    EXPECT_EQ(run.receive, 0);
    EXPECT_NE(run.fifo, kNicRow.fifo);
    EXPECT_EQ(run.fifo[0], 0x00);  // lane bytes of the internal path
    EXPECT_EQ(run.fifo[1], 0x30);
}

}  // namespace
}  // namespace adaptor_test
