// The loopback routines one by one: the frame, its transmission in both link
// modes as port sequences, the waits for the transmission and the reception
// on sound and faulty adaptors, the FIFO read-back and the comparison with
// the expected rows.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "diagnostics/loopback.h"
#include "diagnostics_fixture.h"
#include "link/controller_access.h"

namespace {

using namespace diagnostics_test;

// Serves as destination and source in test_frame() and as the station address LoopbackBench
// installs, so the looped frame is addressed to the adaptor that sends it.
const uint8_t kStation[6] = {0x00, 0x54, 0x56, 0x11, 0x52, 0x03};

// Reads of register `reg` in a trace: the register number on the data lines
// at the first read select (15h) after it was put there (the Type I read
// selects twice).
size_t register_reads_of(const std::vector<PortAccess>& trace, uint16_t base, uint8_t reg) {
    // Only writes count, so delay reads between the register number and the select do no harm.
    // Each write to the data port arms `fresh` again and the next 15h disarms it: 07h, 15h, 15h is
    // one read of register 07h, while 07h, 15h, 07h, 15h is two.
    size_t n = 0;
    uint8_t data = 0;
    bool fresh = false;
    for (const PortAccess& a : trace) {
        if (!a.out) continue;
        if (a.port == base) {
            data = a.value;
            fresh = true;
        }
        if (a.port == base + 2 && a.value == 0x15 && fresh) {
            n += data == reg;
            // The select uses up the register number even when it was not `reg`; otherwise a
            // repeated 15h would be counted again.
            fresh = false;
        }
    }
    return n;
}

LoopbackFrame test_frame() {
    LoopbackFrame frame{};
    build_loopback_frame(frame, kStation, kStation);
    return frame;
}

// The adaptor found, the station address in place and the controller set
// up, as the test sequence has it before each loopback.
class LoopbackBench : public AdaptorBench {
public:
    // The order matters: the base class brings up the machine, then the address goes into
    // adaptor_link before init_controller() runs. Clearing loopback_status matters because it
    // outlives a bench, and results of an earlier test could otherwise satisfy an expectation
    // here.
    explicit LoopbackBench(const sim::MachineConfig& config) : AdaptorBench(config) {
        std::memcpy(adaptor_link.station_address, kStation, 6);
        loopback_status = LoopbackStatus{};
        init_controller();
    }
    // One whole loopback up to the reception; the codes of the three steps.
    std::array<uint8_t, 3> loop(uint8_t mode) {
        // All three steps run even when an earlier one reports a failure, so the caller must
        // compare the whole array; a sound loopback gives {0, 0, 0}. The adaptor is left ready for
        // read_fifo_bytes().
        const LoopbackFrame frame = test_frame();
        const uint8_t sent = transmit_frame(frame, 64, mode);
        const uint8_t done = wait_transmit_done();
        const uint8_t received = check_received();
        return {sent, done, received};
    }
};

// Replaces the preset's fault list rather than adding to it, so exactly one fault is active.
sim::MachineConfig with_fault(sim::AdaptorFault fault, const char* name = "default") {
    sim::MachineConfig config = preset(name);
    config.adaptor.faults = {fault};
    return config;
}

TEST(LoopbackFrame, SixtyFourBytesAddressedToTheStationWithTheRepeatingPayload) {
    const uint8_t destination[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
    const uint8_t source[6] = {0x00, 0x54, 0x56, 0x99, 0x88, 0x77};
    LoopbackFrame frame{};
    // EEh occurs nowhere in the expected frame, so a byte that build_loopback_frame() leaves
    // unwritten shows up as a mismatch instead of passing as a leftover zero.
    std::memset(static_cast<void*>(&frame), 0xEE, sizeof frame);
    build_loopback_frame(frame, destination, source);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&frame);

    EXPECT_EQ(loopback_frame_bytes(), 64);
    EXPECT_EQ(sizeof frame, 64u);
    EXPECT_EQ(std::memcmp(bytes, destination, 6), 0);
    EXPECT_EQ(std::memcmp(bytes + 6, source, 6), 0);
    EXPECT_EQ(bytes[12], 0x40);
    EXPECT_EQ(bytes[13], 0x00);
    const uint8_t pattern[4] = {0x12, 0x34, 0x56, 0x78};
    // The payload starts after two 6-byte addresses and the 2 bytes above, and 14 + 50 = 64. Since
    // 50 is not a multiple of 4, the pattern is cut short: the last byte has i = 49, 49 % 4 = 1,
    // so it is 34h.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(bytes[14 + i], pattern[i % 4]) << i;
}

// The comparison: the sound values of each row pass; every single difference
// fails, except the TSR bits the mask leaves out.
TEST(LoopbackComparison, RowsOfExpectedResults) {
    // The two rows differ in bytes 1, 2, 5 and 6 only; the other three are the same for both
    // loopback modes.
    const uint8_t nic_fifo[7] = {0x00, 0x30, 0x76, 0x32, 0x00, 0x30, 0x76};
    const uint8_t sni_fifo[7] = {0x40, 0x32, 0x76, 0x32, 0x40, 0x32, 0x76};
    struct Case {
        const char* what;
        uint8_t row;
        const uint8_t* fifo;
        // The four initialisers below are TCR, TSR, RSR and ISR in that order.
        LoopbackStatus status{};
        uint8_t differs;
    };
    // The TSR values show the mask at work. 53h and 1Fh against the sound 13h differ in 40h and
    // 0Ch, which are ignored; 03h and 12h differ in 10h and 01h, which decide. RSR, ISR and TCR
    // get no such tolerance: 11h fails although the reception bit 01h is set.
    const Case cases[] = {
        {"NIC sound", 0, nic_fifo, {0x03, 0x13, 0x01, 0x02}, 0},
        {"NIC sound with CDH", 0, nic_fifo, {0x03, 0x53, 0x01, 0x02}, 0},
        {"NIC collisions and abort do not decide", 0, nic_fifo, {0x03, 0x1F, 0x01, 0x02}, 0},
        {"NIC without CRS", 0, nic_fifo, {0x03, 0x03, 0x01, 0x02}, 1},
        {"NIC not transmitted", 0, nic_fifo, {0x03, 0x12, 0x01, 0x02}, 1},
        {"NIC with SNI's TCR", 0, nic_fifo, {0x05, 0x13, 0x01, 0x02}, 1},
        {"NIC missed packet alone", 0, nic_fifo, {0x03, 0x13, 0x10, 0x02}, 1},
        {"NIC received and missed", 0, nic_fifo, {0x03, 0x13, 0x11, 0x02}, 1},
        {"NIC transmit error too", 0, nic_fifo, {0x03, 0x13, 0x01, 0x0A}, 1},
        {"NIC bytes of the SNI row", 0, sni_fifo, {0x03, 0x13, 0x01, 0x02}, 1},
        {"SNI sound", 1, sni_fifo, {0x05, 0x03, 0x01, 0x02}, 0},
        {"SNI sound with CDH", 1, sni_fifo, {0x05, 0x43, 0x01, 0x02}, 0},
        {"SNI collision does not decide", 1, sni_fifo, {0x05, 0x07, 0x01, 0x02}, 0},
        {"SNI with CRS", 1, sni_fifo, {0x05, 0x13, 0x01, 0x02}, 1},
        {"SNI with NIC's TCR", 1, sni_fifo, {0x03, 0x03, 0x01, 0x02}, 1},
        {"SNI bytes of the NIC row", 1, nic_fifo, {0x05, 0x03, 0x01, 0x02}, 1},
        {"SNI no interrupt status", 1, sni_fifo, {0x05, 0x03, 0x01, 0x00}, 1},
    };
    for (const Case& c : cases) {
        // The comparison takes only the FIFO bytes and the row as arguments and reads the
        // registers from the global loopback_status, so that has to be filled before each call.
        loopback_status = c.status;
        EXPECT_EQ(loopback_result_differs(c.fifo, c.row), c.differs) << c.what;
    }
    // Every FIFO byte counts.
    for (int i = 0; i < 7; ++i) {
        // A fresh copy on each pass keeps the flips from adding up. With the status sound for row
        // 0, the single flipped bit is the only difference that can give 1.
        uint8_t bytes[7];
        std::memcpy(bytes, nic_fifo, 7);
        bytes[i] ^= 0x01;
        loopback_status = {0x03, 0x13, 0x01, 0x02};
        EXPECT_EQ(loopback_result_differs(bytes, 0), 1) << "byte " << i + 1;
    }
}

// The register writes of transmit_frame before the block and after it.
std::vector<ControllerWrite> transmit_register_writes(uint8_t mode) {
    // Pairs of register and value, in order. 08h and 09h hold the RAM address low byte first (00h,
    // 20h: 2000h), 0Ah and 0Bh the DMA length and 05h and 06h the transmit length (40h, 00h: 64).
    // The block goes out between {00h, 12h} and {07h, FFh}; 26h must come last, because it starts
    // the transmission.
    return {{0x0D, 0x00}, {0x0D, mode}, {0x0A, 0x01}, {0x00, 0x0A}, {0x08, 0x00},
            {0x09, 0x20}, {0x0A, 0x40}, {0x0B, 0x00}, {0x05, 0x40}, {0x06, 0x00},
            {0x00, 0x12}, {0x07, 0xFF}, {0x00, 0x26}};
}

// The block write of the frame, access by access, from its first clock.
std::vector<PortAccess> expected_block(uint16_t base, LinkMode::Value mode,
                                       const LoopbackFrame& frame) {
    const uint16_t control = static_cast<uint16_t>(base + 2);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&frame);
    std::vector<PortAccess> t;
    auto out = [&](uint16_t port, uint8_t value) { t.push_back({true, port, value}); };
    // Delays are expected as reads of kDelayPort; the 0 is a filler, since same_accesses() does
    // not compare values read.
    auto delays = [&](int n) {
        for (int i = 0; i < n; ++i) t.push_back({false, kDelayPort, 0});
    };
    // Each byte is put on the data lines before bit 0 of the control value flips, so the clock
    // edge finds it in place. The first byte goes with 1Fh, the second with 1Eh, and after 64
    // flips the clock is back at 1Eh. The whole sequence is 2 + 64 * 8 + 4 = 518 accesses.
    if (mode == LinkMode::Mode1) {
        uint8_t clock = 0x1E;
        out(control, clock);
        delays(1);
        for (int i = 0; i < 64; ++i) {
            delays(6);
            out(base, bytes[i]);
            clock ^= 1;
            out(control, clock);
        }
        delays(1);
        out(control, 0x1A);
        delays(1);
        out(control, 0x1B);
    } else {
        // Here the clock runs between 0Eh and 0Fh, and the delays follow the clock edge instead of
        // preceding the data. The extra 0Fh in front marks the start of the block for the search
        // in the test. The total is 3 + 64 * 5 + 6 = 329 accesses.
        out(control, 0x0F);
        uint8_t clock = 0x0E;
        out(control, clock);
        delays(1);
        for (int i = 0; i < 64; ++i) {
            out(base, bytes[i]);
            clock ^= 1;
            out(control, clock);
            delays(2);
        }
        delays(1);
        out(control, 0x0A);
        out(control, 0x0B);
        delays(1);
        out(control, 0x1A);
        out(control, 0x1B);
    }
    return t;
}

bool same_accesses(const std::vector<PortAccess>& actual, size_t from,
                   const std::vector<PortAccess>& expected) {
    // Keeps the loop inside the trace. It also turns a failed search for the block into a
    // mismatch, because `from` is then the size of the trace.
    if (actual.size() < from + expected.size()) return false;
    for (size_t i = 0; i < expected.size(); ++i) {
        const PortAccess& a = actual[from + i];
        const PortAccess& e = expected[i];
        // Values are compared for writes only; what a read returns depends on the simulated port.
        if (a.out != e.out || a.port != e.port || (a.out && a.value != e.value)) return false;
    }
    return true;
}

TEST(TransmitFrame, RemoteDmaIntoTheTransmitPageThenTheTransmitCommandInEachLinkMode) {
    struct Case {
        const char* machine;
        LinkMode::Value mode;
        uint8_t block_start;
    };
    for (const Case& c :
         {Case{"default", LinkMode::Mode1, 0x1E}, Case{"type2", LinkMode::Mode2, 0x0F}}) {
        SCOPED_TRACE(c.machine);
        LoopbackBench bench(preset(c.machine));
        ASSERT_EQ(bench.found, 1);
        ASSERT_EQ(adaptor_link.mode, c.mode);
        const LoopbackFrame frame = test_frame();
        // The log starts after the bench has set up the controller, so the trace holds
        // transmit_frame() alone and can be compared from its first access.
        PortLog log(bench.machine());
        ASSERT_EQ(transmit_frame(frame, 64, kTcrNicLoopback), 0);
        EXPECT_TRUE(bench.machine().interrupt_flag().enabled());

        const uint16_t base = bench.base();
        EXPECT_EQ(register_writes(log.accesses, base), transmit_register_writes(0x03));
        EXPECT_EQ(loopback_status.tcr, 0x03);
        // Eight delay reads before anything else.
        for (int i = 0; i < 8; ++i) EXPECT_EQ(log.accesses[i].port, kDelayPort);
        // Interrupts stay off from the first access to the last.
        for (const PortAccess& a : log.accesses) ASSERT_FALSE(a.interrupts_on);

        size_t block = 0;
        while (block < log.accesses.size() &&
               !(log.accesses[block].out && log.accesses[block].port == base + 2 &&
                 log.accesses[block].value == c.block_start)) {
            ++block;
        }
        EXPECT_TRUE(same_accesses(log.accesses, block, expected_block(base, c.mode, frame)));
        // ISR is cleared 32 delay reads before the transmit command (after
        // the exchange's own 8 on Type I).
        size_t command = log.accesses.size();
        // Searching from the end finds the last 1Dh on the control port, the write strobe of the
        // transmit command, rather than that of an earlier register write.
        while (command-- > 0 &&
               !(log.accesses[command].out && log.accesses[command].port == base + 2 &&
                 log.accesses[command].value == 0x1D)) {
        }
        ASSERT_GT(command, 1u);
        size_t pause = 0;
        for (size_t i = command - 1; i-- > 0 && log.accesses[i].port == kDelayPort;) ++pause;
        EXPECT_EQ(pause, c.mode == LinkMode::Mode1 ? 40u : 32u);
        // The transmit command is followed by 64 delay reads, beyond the
        // exchange's own, and nothing else.
        size_t tail = 0;
        for (size_t i = log.accesses.size(); i-- > 0 && log.accesses[i].port == kDelayPort;) ++tail;
        EXPECT_GE(tail, 64u);
        EXPECT_LE(tail, 64u + 8u);

        // What the adaptor got: the frame in RAM at 2000h and a transmission.
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&frame);
        for (uint16_t i = 0; i < 64; ++i) {
            ASSERT_EQ(bench.model().ram().read(static_cast<uint16_t>(0x2000 + i)), bytes[i]) << i;
        }
        EXPECT_EQ(bench.model().controller().transmissions_started(), 1u);
    }
}

TEST(TransmitFrame, NoRemoteDmaCompleteGivesOneAfter1024PollsWithoutTransmitting) {
    LoopbackBench bench(with_fault(sim::AdaptorFault::NoRdc));
    PortLog log(bench.machine());
    EXPECT_EQ(transmit_frame(test_frame(), 64, kTcrNicLoopback), 1);
    EXPECT_TRUE(bench.machine().interrupt_flag().enabled());
    // A missing completion must end the wait after a fixed number of ISR reads. The return code
    // alone would not show a changed limit.
    EXPECT_EQ(register_reads_of(log.accesses, bench.base(), 0x07), 1024u);
    const std::vector<ControllerWrite> writes = register_writes(log.accesses, bench.base());
    ASSERT_FALSE(writes.empty());
    // Neither the ISR clear (07h, FFh) nor the transmit command (00h, 26h) may follow once the
    // wait has failed.
    EXPECT_EQ(writes.back(), (ControllerWrite{0x00, 0x12}));  // the remote write, no more
    EXPECT_EQ(bench.model().controller().transmissions_started(), 0u);
}

TEST(WaitTransmitDone, SoundTransmissionRecordsIsrAndTsrAndClearsTheTwoBits) {
    for (uint8_t mode : {kTcrNicLoopback, kTcrSniLoopback}) {
        LoopbackBench bench(preset("default"));
        ASSERT_EQ(transmit_frame(test_frame(), 64, mode), 0);
        PortLog log(bench.machine());
        EXPECT_EQ(wait_transmit_done(), 0) << int{mode};
        // An exact match: PTX (02h) is set and TXE (08h) is not.
        EXPECT_EQ(loopback_status.isr, 0x02);
        EXPECT_EQ(loopback_status.tsr & 0x01, 0x01);
        // Carrier sense appears in the TSR only in NIC loopback, which is why the expected rows
        // hold 13h for one mode and 03h for the other.
        EXPECT_EQ(loopback_status.tsr & 0x10, mode == kTcrNicLoopback ? 0x10 : 0x00);
        // 0Ah is 02h + 08h: ISR bits are cleared by writing ones, so both transmit bits go and the
        // others stay for later steps.
        EXPECT_EQ(register_writes(log.accesses, bench.base()),
                  (std::vector<ControllerWrite>{{0x07, 0x0A}}));
        EXPECT_TRUE(bench.machine().interrupt_flag().enabled());
    }
}

TEST(WaitTransmitDone, TransmitErrorWithoutPtxStopsTheWaitEarlyAndGivesTwo) {
    LoopbackBench bench(with_fault(sim::AdaptorFault::TxeWithoutPtx));
    ASSERT_EQ(transmit_frame(test_frame(), 64, kTcrNicLoopback), 0);
    PortLog log(bench.machine());
    EXPECT_EQ(wait_transmit_done(), 2);
    EXPECT_EQ(loopback_status.isr & 0x0A, 0x08);
    EXPECT_EQ(loopback_status.tsr & 0x01, 0x00);
    // ISR polls until TXE, then TSR once.
    EXPECT_LT(register_reads_of(log.accesses, bench.base(), 0x07), 50u);
}

TEST(WaitTransmitDone, NothingSentPollsFFF0TimesThenDecidesOnTsr) {
    LoopbackBench bench(with_fault(sim::AdaptorFault::NoTransmit));
    ASSERT_EQ(transmit_frame(test_frame(), 64, kTcrNicLoopback), 0);
    PortLog log(bench.machine());
    EXPECT_EQ(wait_transmit_done(), 2);
    // FFF0h is 65520 reads. Even after running out, the wait still clears both transmit bits and
    // leaves interrupts on, as the checks below require.
    EXPECT_EQ(register_reads_of(log.accesses, bench.base(), 0x07), 0xFFF0u);
    EXPECT_EQ(register_writes(log.accesses, bench.base()),
              (std::vector<ControllerWrite>{{0x07, 0x0A}}));
    EXPECT_TRUE(bench.machine().interrupt_flag().enabled());
}

TEST(CheckReceived, LoopedFrameIsSeenAndIsrIsClearedEitherWay) {
    struct Case {
        const char* what;
        sim::MachineConfig config;
        uint8_t result;
        uint8_t rsr;
        size_t rsr_reads;  // 0: stops early
    };
    // A missed packet gives 0 here, yet its RSR of 10h fails the later comparison with the row,
    // which wants 01h. With nothing received, RSR is read 64 times before the result is 4.
    const Case cases[] = {
        {"sound", preset("default"), 0, 0x01, 0},
        {"missed packet counts as a reception", with_fault(sim::AdaptorFault::MpaInsteadOfPrx), 0,
         0x10, 0},
        {"nothing received", with_fault(sim::AdaptorFault::NoReceive), 4, 0x00, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackBench bench(c.config);
        const LoopbackFrame frame = test_frame();
        ASSERT_EQ(transmit_frame(frame, 64, kTcrNicLoopback), 0);
        // Receive faults must leave the transmission sound; otherwise the result below would not
        // be down to the reception.
        ASSERT_EQ(wait_transmit_done(), 0);
        PortLog log(bench.machine());
        EXPECT_EQ(check_received(), c.result);
        EXPECT_EQ(loopback_status.rsr, c.rsr);
        const size_t reads = register_reads_of(log.accesses, bench.base(), 0x0C);
        if (c.rsr_reads != 0) {
            EXPECT_EQ(reads, c.rsr_reads);
        } else {
            EXPECT_LT(reads, 64u);
        }
        EXPECT_EQ(register_writes(log.accesses, bench.base()),
                  (std::vector<ControllerWrite>{{0x07, 0xFF}}));
    }
}

TEST(ReadFifoBytes, SoundLoopbacksMatchTheirRowsAndNotTheOther) {
    struct Case {
        uint8_t mode;
        uint8_t row;
    };
    for (const Case& c : {Case{kTcrNicLoopback, 0}, Case{kTcrSniLoopback, 1}}) {
        LoopbackBench bench(preset("default"));
        EXPECT_EQ(bench.loop(c.mode), (std::array<uint8_t, 3>{0, 0, 0}));
        uint8_t bytes[7] = {};
        read_fifo_bytes(bytes);
        EXPECT_EQ(loopback_result_differs(bytes, c.row), 0) << int{c.mode};
        // 1 - row picks the other row. The result must be 1, so a comparison that accepted
        // everything would fail here.
        EXPECT_EQ(loopback_result_differs(bytes, static_cast<uint8_t>(1 - c.row)), 1);
    }
}

TEST(ReadFifoBytes, SevenFifoReadsThatLeaveTheInterruptFlagAsFound) {
    for (bool enabled : {true, false}) {
        LoopbackBench bench(preset("default"));
        bench.loop(kTcrNicLoopback);
        // Switched off only after the loopback, so the checks below concern read_fifo_bytes() and
        // check_received() alone. Both must restore the flag they found rather than simply enable
        // interrupts.
        if (!enabled) bench.machine().interrupt_flag().off();
        PortLog log(bench.machine());
        uint8_t bytes[7] = {};
        read_fifo_bytes(bytes);
        // Register 06h is the FIFO when read; the same number is the high byte of the transmit
        // length when written.
        EXPECT_EQ(register_reads_of(log.accesses, bench.base(), 0x06), 7u);
        EXPECT_EQ(bench.machine().interrupt_flag().enabled(), enabled);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(log.accesses[i].port, kDelayPort);
        log.accesses.clear();
        check_received();
        EXPECT_EQ(bench.machine().interrupt_flag().enabled(), enabled);
        bench.machine().interrupt_flag().on();
    }
}

}  // namespace
