// Whole runs of menu item 2 on simulated adaptors: the seven verdicts the
// panel shows, and what the run did to the adaptor on the way (controller
// set-ups, read patterns, transmissions, the loopback frame on the heap, the
// PS/2 port mode), for every adaptor and fault the simulator describes.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "diagnostics_fixture.h"
#include "support/system_harness.h"

namespace {

using namespace test_support;
using diagnostics_test::controller_set_ups;
using diagnostics_test::ControllerWrite;
using diagnostics_test::mode_strobes;
using diagnostics_test::PortLog;
using diagnostics_test::register_writes;
using diagnostics_test::set_up_writes;

using Verdicts = std::array<std::string, 7>;

const Verdicts kAllPass = {"Pass", "7", "Pass - 32K", "Pass", "Bidirectional", "Pass", "Pass"};
const Verdicts kDriverLoaded = {"Pass",
                                "Void - Driver Loaded",
                                "Void - Driver Loaded",
                                "Pass",
                                "Void - Driver Loaded",
                                "Void - Driver Loaded",
                                "Void - Driver Loaded"};

Verdicts with(Verdicts v, int row, const char* text) {
    v[row - 8] = text;
    return v;
}

Verdicts nic_failed(const char* text) {
    return with(with(kAllPass, 13, text), 14, "Void");
}

sim::MachineConfig machine(const char* name) {
    return preset(name);
}

sim::MachineConfig faulty(sim::AdaptorFault fault, const char* name = "default") {
    sim::MachineConfig config = preset(name);
    config.adaptor.faults = {fault};
    return config;
}

// A port whose data lines turn around only for control values with bit 5
// set and bit 6 clear: 66h fails, 26h works.
sim::MachineConfig port_needing_26h() {
    sim::MachineConfig config = preset("default");
    config.lpt.front().input_mask = 0x60;
    config.lpt.front().input_value = 0x20;
    return config;
}

// Bit 1 stuck at 1 in the 32 KB board's lower part: 03h still verifies there,
// 00h does not.
sim::MachineConfig ram_failing_in_full_test() {
    sim::MachineConfig config = faulty(sim::AdaptorFault::RamFail);
    config.adaptor.ram_fail_address = 0x0100;
    config.adaptor.ram_fail_bit = 1;
    config.adaptor.ram_fail_stuck_high = true;
    return config;
}

sim::MachineConfig transmissions_aborting(uint8_t count) {
    sim::MachineConfig config = faulty(sim::AdaptorFault::TransmitFailsFirst);
    config.adaptor.transmit_failures = count;
    return config;
}

sim::MachineConfig ps2_already_extended() {
    sim::MachineConfig config = preset("ps2");
    config.pc.ps2_port_mode = sim::Ps2PortMode::Extended;
    return config;
}

sim::MachineConfig ps2_with_driver() {
    sim::MachineConfig config = preset("ps2");
    config.network.adaptor_driver = true;
    return config;
}

// Room for the two screen-save buffers and `extra` bytes more.
sim::MachineConfig heap_with_room_for(uint32_t extra) {
    sim::MachineConfig config = preset("default");
    config.pc.program_heap_bytes = 2 * 4096 + extra;
    return config;
}

struct RunCase {
    const char* name;
    sim::MachineConfig config;
    Verdicts verdicts;
    int set_ups;  // init_controller calls of the run
    bool frame;   // the loopback frame was allocated (and released)
    uint32_t transmissions;
    // The 8-bit read patterns tried by the search, and how many 8-bit block
    // reads follow it (with the pattern found).
    std::vector<uint8_t> search;
    int wide_reads_after;
    bool reaches_loopbacks;  // the run ends with the set-up of step 11.9
    int ps2_option_writes;   // writes to the PS/2 option register (102h)
};

const std::vector<uint8_t> kFirstPattern = {0x66};
const std::vector<uint8_t> kEveryPattern = {0x66, 0x26, 0x46, 0x86, 0x06};
const std::vector<uint8_t> kNoSearch = {};

std::vector<RunCase> run_cases() {
    return {
        {"healthy 32 KB Type I", machine("default"), kAllPass, 6, true, 2, kFirstPattern, 4, true,
         0},
        {"port reading 8 bits with 26h only",
         port_needing_26h(),
         kAllPass,
         6,
         true,
         2,
         {0x66, 0x26},
         4,
         true,
         0},
        {"port without 8-bit reads", machine("unidirectional"),
         with(kAllPass, 12, "Unidirectional"), 6, true, 2, kEveryPattern, 0, true, 0},
        {"8 KB adaptor", machine("ram-8k"), with(kAllPass, 10, "Pass - 8K"), 6, true, 2,
         kFirstPattern, 4, true, 0},
        {"RAM failing in the first 8 KB",
         machine("ram-fail"),
         {"Pass", "7", "Fail", "Pass", "Unidirectional", "Void - RAM failed", "Void - RAM failed"},
         1,
         false,
         0,
         kNoSearch,
         0,
         false,
         0},
        {"RAM failing in the full test only",
         ram_failing_in_full_test(),
         {"Pass", "7", "Fail", "Pass", "Bidirectional", "Void - RAM failed", "Void - RAM failed"},
         2,
         false,
         0,
         kFirstPattern,
         2,
         false,
         0},
        {"Type II with sound RAM", machine("type2"), kAllPass, 2, false, 0, kFirstPattern, 4, false,
         0},
        {"corrupt EEPROM record", machine("corrupt-eeprom"), with(kAllPass, 11, "Fail"), 6, true, 2,
         kFirstPattern, 4, true, 0},
        {"adaptor driver loaded", machine("driver-loaded"), kDriverLoaded, 0, false, 0, kNoSearch,
         0, false, 0},
        {"NetWare over IPX", machine("netware"), kDriverLoaded, 0, false, 0, kNoSearch, 0, false,
         0},
        {"no remote DMA complete", faulty(sim::AdaptorFault::NoRdc),
         nic_failed("Fail - Cannot DMA"), 5, true, 0, kFirstPattern, 4, true, 0},
        {"nothing transmitted", faulty(sim::AdaptorFault::NoTransmit),
         nic_failed("Fail - Cannot transmit"), 7, true, 3, kFirstPattern, 4, true, 0},
        {"transmit error without PTX", faulty(sim::AdaptorFault::TxeWithoutPtx),
         nic_failed("Fail - Cannot transmit"), 7, true, 3, kFirstPattern, 4, true, 0},
        {"nothing received", faulty(sim::AdaptorFault::NoReceive),
         nic_failed("Fail - Cannot receive"), 5, true, 1, kFirstPattern, 4, true, 0},
        {"FIFO read-back wrong", faulty(sim::AdaptorFault::FifoMismatch),
         nic_failed("Fail - Data error"), 5, true, 1, kFirstPattern, 4, true, 0},
        {"looped frame counted as missed", faulty(sim::AdaptorFault::MpaInsteadOfPrx),
         nic_failed("Fail - Data error"), 5, true, 1, kFirstPattern, 4, true, 0},
        {"carrier sense inverted", faulty(sim::AdaptorFault::CarrierSenseWrong),
         nic_failed("Fail - Data error"), 5, true, 1, kFirstPattern, 4, true, 0},
        {"two aborted transmissions, the third passes", transmissions_aborting(2), kAllPass, 8,
         true, 4, kFirstPattern, 4, true, 0},
        {"three aborted transmissions", transmissions_aborting(3),
         nic_failed("Fail - Cannot transmit"), 7, true, 3, kFirstPattern, 4, true, 0},
        {"no memory for the frame", heap_with_room_for(63),
         with(with(kAllPass, 13, "Void"), 14, "Void"), 4, false, 0, kFirstPattern, 4, true, 0},
        {"memory for exactly the frame", heap_with_room_for(64), kAllPass, 6, true, 2,
         kFirstPattern, 4, true, 0},
        {"PS/2 port in compatible mode", machine("ps2"), kAllPass, 6, true, 2, kFirstPattern, 4,
         true, 2},
        {"PS/2 port already in extended mode", ps2_already_extended(), kAllPass, 6, true, 2,
         kFirstPattern, 4, true, 0},
        {"PS/2 with the driver loaded", ps2_with_driver(), kDriverLoaded, 0, false, 0, kNoSearch, 0,
         false, 2},
    };
}

// The control value that starts the block read after a mode-latch strobe:
// the first control write that is not part of the strobe itself.
int read_clock_after(const std::vector<diagnostics_test::PortAccess>& trace, size_t strobe,
                     uint16_t control) {
    for (size_t i = strobe + 1; i < trace.size(); ++i) {
        const auto& a = trace[i];
        if (a.port != control) continue;
        if (a.value == 0x12 || a.value == 0x1A || a.value == 0x1B) continue;
        return a.value;
    }
    return -1;
}

// The read patterns of the 8-bit block reads in [from, to).
std::vector<uint8_t> wide_read_patterns(const std::vector<diagnostics_test::PortAccess>& trace,
                                        uint16_t base, size_t from, size_t to) {
    std::vector<uint8_t> patterns;
    const uint16_t control = static_cast<uint16_t>(base + 2);
    for (const auto& strobe : mode_strobes(trace, base, from)) {
        if (strobe.index >= to) break;
        if (strobe.value != 0x80) continue;
        patterns.push_back(
            static_cast<uint8_t>(read_clock_after(trace, strobe.index, control) & 0xFE));
    }
    return patterns;
}

struct ItemTwoRun {
    Screen before;
    Screen panel;
    Screen after;
    RunResult result;
};

ItemTwoRun open_item_two(SystemRun& run) {
    ItemTwoRun out;
    out.result =
        run.run({}, {key(keys::Right), capture(out.before), key(keys::Enter), capture(out.panel),
                     key(keys::Esc), capture(out.after), key(keys::Esc)});
    return out;
}

TEST(AdaptorTestRuns, VerdictsAndWhatEachRunDidToTheAdaptor) {
    for (const RunCase& c : run_cases()) {
        SCOPED_TRACE(c.name);
        SystemRun run(c.config);
        PortLog log(run.machine(), PortLog::Keep::WritesUnderWaitScreen);
        const ItemTwoRun item = open_item_two(run);
        ASSERT_TRUE(item.result.ended) << item.result.fault;

        // The panel: seven values from column 42.
        for (int row = 8; row <= 14; ++row) {
            const std::string& text = c.verdicts[row - 8];
            EXPECT_EQ(item.panel.text(row, 42, static_cast<int>(text.size()) + 1), text + " ")
                << "row " << row;
        }
        EXPECT_TRUE(item.after == item.before);

        const uint16_t base = adaptor_link.unit_base;
        ASSERT_NE(base, 0);
        const auto& trace = log.accesses;
        const std::vector<size_t> set_ups = controller_set_ups(trace, base);
        EXPECT_EQ(static_cast<int>(set_ups.size()), c.set_ups);
        // Nine timer ticks after each set-up, in virtual time.
        EXPECT_GE(log.wait_screen_ticks(), 9 * c.set_ups);

        const sim_pc::HeapCounters& heap = sim_pc::heap_counters();
        EXPECT_EQ(heap.allocations, c.frame ? 3u : 2u);
        EXPECT_EQ(heap.releases, c.frame ? 1u : 0u);
        EXPECT_EQ(heap.live_blocks, 2u);
        EXPECT_EQ(run.pc().adaptor_model->controller().transmissions_started(), c.transmissions);

        if (c.set_ups == 0) {
            // Void: nothing is written to the controller.
            EXPECT_TRUE(register_writes(trace, base).empty());
        } else {
            const size_t second = set_ups.size() > 1 ? set_ups[1] : trace.size();
            EXPECT_EQ(wide_read_patterns(trace, base, set_ups[0], second), c.search);
            const std::vector<uint8_t> later =
                wide_read_patterns(trace, base, second, trace.size());
            EXPECT_EQ(static_cast<int>(later.size()), c.wide_reads_after);
            for (uint8_t pattern : later) EXPECT_EQ(pattern, c.search.back());
        }
        if (!c.search.empty()) {
            EXPECT_EQ(adaptor_link.read_pattern, c.search.back());
        }
        if (c.reaches_loopbacks) {
            // The last thing the run wrote to the controller is a whole set-up.
            EXPECT_EQ(register_writes(trace, base, set_ups.back()),
                      set_up_writes(adaptor_link.station_address));
        }

        size_t option_writes = 0;
        for (const auto& a : trace) option_writes += a.port == 0x102;
        EXPECT_EQ(static_cast<int>(option_writes), c.ps2_option_writes);
        if (run.pc().ps2_board) {
            EXPECT_EQ(run.pc().ps2_board->extended_mode(),
                      c.config.pc.ps2_port_mode == sim::Ps2PortMode::Extended);
        }
    }
}

TEST(AdaptorTestRuns, TheStationAddressComesFromTheRecordAndTheFramesCarryIt) {
    SystemRun run(preset("default"));
    const ItemTwoRun item = open_item_two(run);
    ASSERT_TRUE(item.result.ended);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(adaptor_link.station_address[i], record_image.ethernet_address[i]);
    }
    // The SNI loopback's frame is the last one in the transmit page.
    const sim::BufferRam& ram = run.pc().adaptor_model->ram();
    for (uint16_t i = 0; i < 12; ++i) {
        EXPECT_EQ(ram.read(static_cast<uint16_t>(0x2000 + i)),
                  record_image.ethernet_address[i % 6]);
    }
}

}  // namespace
