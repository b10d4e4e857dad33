// The controller access primitives against the simulated adaptor: RAM
// filled and verified in both link modes and both read widths, sound and
// faulty RAM, the controller set-up and its physical address.
#include <gtest/gtest.h>

#include "diagnostics/controller_address.h"
#include "diagnostics/test_verdicts.h"
#include "eeprom/adaptor_record.h"
#include "link/adaptor_link.h"
#include "link/controller_access.h"
#include "link/controller_registers.h"
#include "link/unit_detection.h"
#include "link_fixture.h"
#include "netdetect/network_info.h"
#include "sim/adaptor/adaptor.h"
#include "survey/machine_info.h"

namespace {

using namespace link_test;

// The 8-bit read pattern the default port reads with (direction bit set).
constexpr uint8_t kWidePattern = 0x26;

struct Width {
    const char* name;
    uint8_t bidirectional;
};
const Width kWidths[] = {{"half-byte", 0}, {"8-bit", 1}};

sim::MachineConfig failing_ram(const char* name, uint16_t address, uint8_t bit) {
    sim::MachineConfig config = preset(name);
    config.adaptor.faults = {sim::AdaptorFault::RamFail};
    config.adaptor.ram_fail_address = address;
    config.adaptor.ram_fail_bit = bit;
    config.adaptor.ram_fail_stuck_high = false;
    return config;
}

// A machine with the adaptor found on it, as the menu items leave it.
class AdaptorBench {
public:
    explicit AdaptorBench(const sim::MachineConfig& config) : bench(config) {
        calibrate_io_delay();
        found = detect_unit();
        test_verdicts = TestVerdicts{};
        network_info = NetworkInfo{};
    }
    void use_width(const Width& width) {
        test_verdicts.bidirectional = width.bidirectional;
        set_read_pattern(kWidePattern);
    }
    sim::Adaptor& model() { return *bench.pc->adaptor_model; }
    sim::ParallelPort& port() { return *bench.pc->adaptor_port(); }
    // The adaptor at rest: control 1Bh and 8-bit reads off.
    void expect_at_rest() {
        EXPECT_EQ(port().control_latch() & 0x3F, 0x1B);
        EXPECT_EQ(model().mode_byte() & 0x80, 0);
    }

    LinkBench bench;
    uint8_t found = 0;
};

TEST(FillAndVerifyOnTheSimulator, SoundRamPassesInEachModeAndWidth) {
    for (const char* name : {"default", "type2"}) {
        for (const Width& width : kWidths) {
            SCOPED_TRACE(testing::Message() << name << " " << width.name);
            AdaptorBench a(preset(name));
            ASSERT_EQ(a.found, 1);
            a.use_width(width);
            for (const uint8_t fill : {0x03, 0x00, 0xFF, 0xA5}) {
                EXPECT_EQ(fill_and_verify(0x2000, 0x2000, fill), 0) << int{fill};
                a.expect_at_rest();
            }
            EXPECT_EQ(fill_and_verify(0x0000, 0x8000, 0x5A), 0);
            a.expect_at_rest();
        }
    }
}

TEST(FillAndVerifyOnTheSimulator, ItWritesStartAndCountTwice) {
    AdaptorBench a(preset("default"));
    a.bench.start_trace();
    ASSERT_EQ(fill_and_verify(0x2000, 0x2000, 0x03), 0);
    std::vector<RegisterWriteSeen> dma;
    for (const RegisterWriteSeen& w : register_writes(a.bench.trace(), kLpt1)) {
        if (w.reg >= 0x08 && w.reg <= 0x0B) dma.push_back(w);
    }
    const std::vector<RegisterWriteSeen> expected{{0x08, 0x00}, {0x09, 0x20}, {0x0A, 0x00},
                                                  {0x0B, 0x20}, {0x08, 0x00}, {0x09, 0x20},
                                                  {0x0A, 0x00}, {0x0B, 0x20}};
    EXPECT_EQ(dma, expected);
    // Mode 1 leaves the controller started.
    EXPECT_EQ(read_register(kRegCommand) & 0x03, 0x02);
}

TEST(FillAndVerifyOnTheSimulator, TheWrittenBytesReallyAreInRam) {
    AdaptorBench a(preset("type2"));
    ASSERT_EQ(fill_and_verify(0x3000, 0x10, 0x3C), 0);
    for (uint16_t address = 0x3000; address < 0x3010; ++address) {
        EXPECT_EQ(a.model().ram().read(address), 0x3C) << std::hex << address;
    }
}

TEST(FillAndVerifyOnTheSimulator, An8KAdaptorHasNoRamBelow2000h) {
    for (const Width& width : kWidths) {
        SCOPED_TRACE(width.name);
        AdaptorBench a(preset("ram-8k"));
        a.use_width(width);
        EXPECT_EQ(fill_and_verify(0x2000, 0x2000, 0x03), 0);
        EXPECT_EQ(fill_and_verify(0x0000, 0x2000, 0x03), 1);
        a.expect_at_rest();
    }
}

TEST(FillAndVerifyOnTheSimulator, FaultyRamFailsAtTheFirstBadByte) {
    // Bit 0 of 2100h stuck low: fill 03h reads back 02h there, 256 bytes in.
    for (const char* name : {"default", "type2"}) {
        for (const Width& width : kWidths) {
            SCOPED_TRACE(testing::Message() << name << " " << width.name);
            AdaptorBench a(failing_ram(name, 0x2100, 0));
            ASSERT_EQ(a.found, 1);
            a.use_width(width);
            EXPECT_EQ(fill_and_verify(0x2000, 0x0100, 0x03), 0);  // stops short of it
            a.bench.start_trace();
            EXPECT_EQ(fill_and_verify(0x2000, 0x2000, 0x03), 1);
            a.expect_at_rest();
            // The comparison ends at byte 257: 257 data reads, or 257 pairs of
            // status reads.
            const auto& t = a.bench.trace();
            if (width.bidirectional == 1) {
                EXPECT_EQ(count_accesses(t, false, kLpt1), 257u);
            } else {
                // Mode-1 register reads in the run would add status reads; the
                // run has none.
                EXPECT_EQ(count_accesses(t, false, kLpt1 + 1), 2u * 257u);
            }
            // A fill the stuck bit agrees with passes.
            EXPECT_EQ(fill_and_verify(0x2000, 0x2000, 0x02), 0);
        }
    }
}

TEST(FillAndVerifyOnTheSimulator, APortThatCannotTurnItsLinesAroundFailsWideReads) {
    AdaptorBench a(preset("unidirectional"));
    a.use_width(kWidths[1]);
    EXPECT_EQ(fill_and_verify(0x2000, 0x2000, 0x03), 1);
    a.expect_at_rest();
    // Half-byte reads still work there.
    a.use_width(kWidths[0]);
    EXPECT_EQ(fill_and_verify(0x2000, 0x2000, 0x03), 0);
}

TEST(FillAndVerifyOnTheSimulator, APatternWithoutTheDirectionBitFailsWideReads) {
    AdaptorBench a(preset("default"));
    test_verdicts.bidirectional = 1;
    set_read_pattern(0x06);
    EXPECT_EQ(fill_and_verify(0x2000, 0x2000, 0x03), 1);
    a.expect_at_rest();
}

TEST(ControllerOnTheSimulator, InitLoadsTheStationAddressAndReadingItBackFindsIt) {
    for (const char* name : {"default", "type2"}) {
        SCOPED_TRACE(name);
        AdaptorBench a(preset(name));
        const uint8_t station[6] = {0x00, 0x54, 0x56, 0x12, 0x10, 0x07};
        for (int i = 0; i < 6; ++i) adaptor_link.station_address[i] = station[i];
        init_controller();
        EXPECT_EQ(a.model().controller().page(), 0);
        EXPECT_EQ(a.model().controller().interrupt_status(), 0x00);
        read_station_address();
        for (int i = 0; i < 6; ++i) EXPECT_EQ(adaptor_link.controller_address[i], station[i]);
        // Started again, page 0.
        EXPECT_EQ(read_register(kRegCommand), kCmdStartPage0);
    }
}

class LoadAddressTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(a.found, 1);
        // What the controller holds and what the EEPROM record says differ.
        for (int i = 0; i < 6; ++i) {
            adaptor_link.station_address[i] = kChip[i];
            record_image.ethernet_address[i] = kRecord[i];
        }
        init_controller();
        a.bench.start_trace();
    }

    static constexpr uint8_t kChip[6] = {0x02, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE};
    static constexpr uint8_t kRecord[6] = {0x00, 0x54, 0x56, 0x11, 0x52, 0x03};
    AdaptorBench a{preset("default")};
};

TEST_F(LoadAddressTest, WithoutNetworkSoftwareTheAdaptorIsResetAndTheRecordShown) {
    network_info.packet_driver = 1;  // a packet driver alone does not count
    load_controller_address();
    EXPECT_EQ(count_writes_of(a.bench.trace(), kLpt1 + 2, 0x18), 1u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(adaptor_link.controller_address[i], kRecord[i]);
        EXPECT_EQ(adaptor_link.station_address[i], kRecord[i]);
    }
    // The controller was set up with the address as it stood before the copy.
    read_station_address();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(adaptor_link.controller_address[i], kChip[i]);
}

TEST_F(LoadAddressTest, WithNetworkSoftwareTheAddressComesFromTheRunningController) {
    for (uint8_t NetworkInfo::*flag :
         {&NetworkInfo::ipx, &NetworkInfo::odi_lsl, &NetworkInfo::netbios, &NetworkInfo::ndis,
          &NetworkInfo::adaptor_driver}) {
        network_info = NetworkInfo{};
        network_info.*flag = 1;
        for (uint8_t& byte : adaptor_link.controller_address) byte = 0;
        a.bench.start_trace();
        load_controller_address();
        EXPECT_EQ(count_writes_of(a.bench.trace(), kLpt1 + 2, 0x18), 0u);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(adaptor_link.controller_address[i], kChip[i]);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(adaptor_link.station_address[i], kChip[i]);
        // Stopped for the page-1 reads and started again.
        const std::vector<RegisterWriteSeen> writes{{0x00, 0x61}, {0x00, 0x22}};
        EXPECT_EQ(register_writes(a.bench.trace(), kLpt1), writes);
    }
}

}  // namespace

namespace {

// The whole path of the Adaptor Data item on machines whose network software
// the detection finds: only software that may drive the adaptor keeps the
// reset away.
TEST(LoadAddressAfterDetection, LoadedSoftwareKeepsTheResetAway) {
    struct Case {
        const char* name;
        size_t resets;
    };
    for (const Case c : {Case{"default", 1}, Case{"driver-loaded", 0}, Case{"netware", 0}}) {
        SCOPED_TRACE(c.name);
        LinkBench bench(preset(c.name));
        // In start-up order: the device chain walk needs the DOS version.
        survey_machine();
        detect_network_software();
        calibrate_io_delay();
        ASSERT_EQ(detect_unit(), 1);
        bench.start_trace();
        load_controller_address();
        EXPECT_EQ(count_writes_of(bench.trace(), kLpt1 + 2, 0x18), c.resets);
    }
}

}  // namespace
