// Unit detection against the simulated adaptor on the machines the presets
// describe: where it is found, in which link mode, and the status texts.
#include <gtest/gtest.h>

#include <cstring>

#include "link/adaptor_link.h"
#include "link/controller_registers.h"
#include "link/unit_detection.h"
#include "link_fixture.h"
#include "shell/menu_state.h"
#include "shell/menu_status.h"
#include "survey/port_census.h"

namespace {

using namespace link_test;

// One machine and what detection must leave behind on it. The found field serves as both the
// expected return value and the expected unit_answered flag, and unit_base is 0 when nothing is
// found.
struct DetectionCase {
    const char* name;
    sim::MachineConfig config;
    uint8_t found;
    uint16_t unit_base;
    LinkMode::Value mode;
    const char* tests_status;
    const char* data_status;  // "" when detection leaves it to the record
};

// Changes a copy of the preset, so rows do not affect each other. The parameter is a plain
// function pointer, which accepts only lambdas without captures.
sim::MachineConfig with(const char* name, void (*change)(sim::MachineConfig&)) {
    sim::MachineConfig config = preset(name);
    change(config);
    return config;
}

// LPT1 at `first` (0: the BIOS word is 0), the adaptor on LPT2 at 0278h.
sim::MachineConfig behind_a_hole(uint16_t first, bool first_reads_back) {
    sim::MachineConfig config = preset("default");
    sim::LptConfig hole;
    hole.base = first;
    hole.reads_back = first_reads_back;
    sim::LptConfig adaptor_port;
    adaptor_port.base = 0x278;
    config.lpt = {hole, adaptor_port};
    // Counted from 1, so 2 names the second entry of config.lpt, the port at 278h.
    config.adaptor.lpt = 2;
    return config;
}

// Rows without a unit expect Mode1 too, because a probe that gets no answer ends in mode 1 and a
// walk without ports leaves the start value.
std::vector<DetectionCase> detection_cases() {
    return {
        {"Type I on LPT1", preset("default"), 1, 0x378, LinkMode::Mode1, "On LPT1", ""},
        {"Type II on LPT1", preset("type2"), 1, 0x378, LinkMode::Mode2, "On LPT1", ""},
        {"behind a printer on LPT1", preset("two-ports"), 1, 0x278, LinkMode::Mode1, "On LPT2", ""},
        {"Type II behind a printer",
         with("two-ports", [](sim::MachineConfig& c) { c.adaptor.link = 2; }), 1, 0x278,
         LinkMode::Mode2, "On LPT2", ""},
        {"PS/2 port at 3BCh", preset("ps2"), 1, 0x3BC, LinkMode::Mode1, "On LPT1", ""},
        {"controller that reads 23h",
         with("default", [](sim::MachineConfig& c) { c.adaptor.stop_keeps_start = true; }), 1,
         0x378, LinkMode::Mode1, "On LPT1", ""},
        {"open port", preset("no-adaptor"), 0, 0, LinkMode::Mode1, "Unit not detected", "No unit"},
        {"printer only",
         with("two-ports", [](sim::MachineConfig& c) { c.adaptor.present = false; }), 0, 0,
         LinkMode::Mode1, "Unit not detected", "No unit"},
        {"no ports", preset("no-ports"), 0, 0, LinkMode::Mode1, "Unit not detected", "No unit"},
        // Behind a hole in the BIOS table: a word of 0, or a port that fails
        // the read-back; the count of working ports is 1 in both.
        {"on LPT2 behind a BIOS word of 0", behind_a_hole(0x000, true), 1, 0x278, LinkMode::Mode1,
         "On LPT2", ""},
        {"on LPT2 behind a port that fails the read-back", behind_a_hole(0x3BC, false), 1, 0x278,
         LinkMode::Mode1, "On LPT2", ""},
    };
}

TEST(DetectionOnTheSimulator, FindsTheAdaptorWhereItIsPlugged) {
    for (const DetectionCase& c : detection_cases()) {
        SCOPED_TRACE(c.name);
        // A new bench for each row matters: a failed detection does not clear unit_answered, so
        // the 0 expected in the rows without a unit relies on the link record having been reset.
        LinkBench bench(c.config);
        // The marker text tells a status that detection wrote from one it left alone.
        std::strcpy(menu_items[2].status, "untouched");
        std::strcpy(menu_items[4].status, "untouched");
        // As at start-up: the calibration starts the link, then the walk.
        calibrate_io_delay();
        // Drops the accesses made by the calibration, so the empty-trace check below covers
        // detection alone.
        bench.start_trace();
        EXPECT_EQ(detect_unit_for_menu(), c.found);
        EXPECT_EQ(adaptor_link.unit_base, c.unit_base);
        EXPECT_EQ(adaptor_link.mode, c.mode);
        EXPECT_EQ(adaptor_link.unit_answered, c.found);
        EXPECT_STREQ(menu_items[2].status, c.tests_status);
        // An empty data_status means the marker must survive: when a unit is found, detection
        // leaves item 4 alone.
        EXPECT_STREQ(menu_items[4].status, c.data_status[0] ? c.data_status : "untouched");
        if (lpt_port_count == 0) {
            EXPECT_TRUE(bench.trace().empty());
        }
        if (c.found) {
            // The controller answers through the held operations afterwards.
            write_register(kRegCommand, kCmdStopPage0);
            const uint8_t answer = read_register(kRegCommand);
            // 21h is the stop command read back; 23h is what the controller with stop_keeps_start
            // returns. Detection accepts either.
            EXPECT_TRUE(answer == 0x21 || answer == 0x23) << int{answer};
            // Entries can be null, so the port is looked up by its base address instead of by
            // position.
            for (const auto& port : bench.pc->lpt) {
                if (port != nullptr && port->base() == c.unit_base) {
                    // Both read exchanges end with a control write of 1Bh, so the latch must rest
                    // there. The mask leaves the top two bits out of the comparison.
                    EXPECT_EQ(port->control_latch() & 0x3F, 0x1B);
                }
            }
        }
    }
}

// Runs three detections on one bench, so each must replace the result of the one before: found,
// gone, found again.
TEST(DetectionOnTheSimulator, APulledAdaptorIsNoLongerSeen) {
    LinkBench bench(preset("default"));
    ASSERT_EQ(detect_unit_for_menu(), 1);
    bench.pc->unplug_adaptor();
    EXPECT_EQ(detect_unit_for_menu(), 0);
    EXPECT_EQ(adaptor_link.unit_base, 0);
    EXPECT_STREQ(menu_items[2].status, "Unit not detected");
    EXPECT_STREQ(menu_items[4].status, "No unit");
    bench.pc->plug_adaptor();
    EXPECT_EQ(detect_unit_for_menu(), 1);
    // Item 4 is not checked here, since a successful detection does not rewrite the text the
    // failed one left.
    EXPECT_STREQ(menu_items[2].status, "On LPT1");
}

// Shows that the two reads can tell the adaptor types apart: the read of the other mode must not
// yield 21h or 23h, the two values that count as an answer.
TEST(DetectionOnTheSimulator, ATypeIAdaptorNeverAnswersTheMode2ReadNorATypeIITheMode1Read) {
    for (const char* name : {"default", "type2"}) {
        SCOPED_TRACE(name);
        LinkBench bench(preset(name));
        ASSERT_EQ(detect_unit_for_menu(), 1);
        const bool type2 = adaptor_link.mode == LinkMode::Mode2;
        // Detection also sends its stop command with the mode-1 write to both types, so only the
        // read differs between the two cases.
        write_register_mode1(kRegCommand, kCmdStopPage0);
        const uint8_t other =
            type2 ? read_register_mode1(kRegCommand) : read_register_mode2(kRegCommand);
        EXPECT_NE(other, 0x21);
        EXPECT_NE(other, 0x23);
    }
}

TEST(RecheckOnTheSimulator, TypeIAnswersTheMode1ReadAndGetsItsCommandBack) {
    LinkBench bench(preset("default"));
    ASSERT_EQ(detect_unit_for_menu(), 1);
    // Read ahead of start_trace, so the trace holds only what the recheck does.
    const uint8_t before = read_register(kRegCommand);
    bench.start_trace();
    EXPECT_EQ(recheck_link(), 0);
    EXPECT_EQ(adaptor_link.read_operation, &read_register_mode1);
    EXPECT_EQ(read_register(kRegCommand), before);
    // Register 0 is the command register: the recheck writes the stop command 21h, then puts back
    // the value it found.
    const std::vector<RegisterWriteSeen> writes{{0x00, 0x21}, {0x00, before}};
    EXPECT_EQ(register_writes(bench.trace(), 0x378), writes);
}

TEST(RecheckOnTheSimulator, TypeIIAnswersOnlyTheMode2Read) {
    LinkBench bench(preset("type2"));
    ASSERT_EQ(detect_unit_for_menu(), 1);
    // The recheck starts with the mode-1 read even though detection left the link in mode 2, so
    // ending on the mode-2 read means the first round failed and the second was answered.
    EXPECT_EQ(recheck_link(), 0);
    EXPECT_EQ(adaptor_link.read_operation, &read_register_mode2);
    EXPECT_EQ(adaptor_link.unit_answered, 1);
}

TEST(RecheckOnTheSimulator, APulledAdaptorFailsTheRecheck) {
    LinkBench bench(preset("default"));
    ASSERT_EQ(detect_unit_for_menu(), 1);
    bench.pc->unplug_adaptor();
    // The return value runs opposite to detection's: 0 means the adaptor answered and 1 means it
    // did not.
    EXPECT_EQ(recheck_link(), 1);
    // Unlike a failed detection, a failed recheck clears this flag.
    EXPECT_EQ(adaptor_link.unit_answered, 0);
}

}  // namespace
