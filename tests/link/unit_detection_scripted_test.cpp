// Unit detection's decisions, against peripherals whose status lines the
// test scripts read by read: which probe decides, which answers count, which
// table entries are walked, and the status texts.
#include <gtest/gtest.h>

#include <cstring>

#include "link/adaptor_link.h"
#include "link/unit_detection.h"
#include "link_fixture.h"
#include "platform/pc.h"
#include "shell/menu_state.h"
#include "shell/menu_status.h"
#include "survey/port_census.h"

namespace {

using namespace link_test;

constexpr uint16_t kLpt2 = 0x278;
constexpr uint16_t kLpt3 = 0x3BC;
constexpr uint8_t kIdle = 0x7F;  // the status an idle port reads

// Three ports at 378h, 278h and 3BCh with nothing plugged in.
sim::MachineConfig three_open_ports() {
    sim::MachineConfig config = preset("default");
    config.adaptor.present = false;
    sim::LptConfig second;
    second.base = kLpt2;
    sim::LptConfig third;
    third.base = kLpt3;
    config.lpt.push_back(second);
    config.lpt.push_back(third);
    return config;
}

// A probe that gets no answer reads the status four times: twice in the
// mode-1 read, twice in the mode-2 read.
void no_answer(ScriptedPeripheral& p) {
    for (int i = 0; i < 4; ++i) p.script.push_back(kIdle);
}

class DetectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (size_t i = 0; i < 3; ++i) bench.port(i).attach(&peripherals[i]);
        std::strcpy(menu_items[2].status, "untouched");
        std::strcpy(menu_items[4].status, "untouched");
        bench.start_trace();
    }
    void TearDown() override {
        for (size_t i = 0; i < 3; ++i) bench.port(i).detach();
    }

    size_t accesses_to(uint16_t base) const {
        size_t n = 0;
        for (const PortAccess& a : bench.recorder->accesses) {
            n += (a.port >= base && a.port <= base + 2);
        }
        return n;
    }

    LinkBench bench{three_open_ports()};
    ScriptedPeripheral peripherals[3];
};

TEST_F(DetectionTest, OnlyTheSecondProbeDecides) {
    // First probe silent, second answers in mode 1: found.
    no_answer(peripherals[0]);
    peripherals[0].answer_mode1(0x21);
    EXPECT_EQ(detect_unit_for_menu(), 1);
    EXPECT_EQ(adaptor_link.unit_base, kLpt1);
    EXPECT_STREQ(menu_items[2].status, "On LPT1");
    EXPECT_STREQ(menu_items[4].status, "untouched");
    EXPECT_EQ(peripherals[0].status_reads, 6);

    // First probe answers, second is silent: not found on this port.
    peripherals[0].script.clear();
    peripherals[0].answer_mode1(0x21);
    peripherals[0].hold = kIdle;
    lpt_port_count = 1;
    EXPECT_EQ(detect_unit_for_menu(), 0);
    EXPECT_EQ(adaptor_link.unit_base, 0);
}

TEST_F(DetectionTest, AnswersOf21hAnd23hCountAlikeInBothModes) {
    struct Case {
        uint8_t answer;
        bool mode2;
    };
    for (const Case c :
         {Case{0x21, false}, Case{0x23, false}, Case{0x21, true}, Case{0x23, true}}) {
        SCOPED_TRACE(testing::Message() << std::hex << int{c.answer} << " mode2 " << c.mode2);
        ScriptedPeripheral& p = peripherals[0];
        p.script.clear();
        for (int probe = 0; probe < 2; ++probe) {
            if (c.mode2) {
                p.script.push_back(kIdle);
                p.script.push_back(kIdle);
                p.answer_mode2(c.answer);
            } else {
                p.answer_mode1(c.answer);
            }
        }
        p.hold = kIdle;
        EXPECT_EQ(detect_unit_for_menu(), 1);
        EXPECT_STREQ(menu_items[2].status, "On LPT1");
        EXPECT_EQ(adaptor_link.unit_answered, 1);
        const LinkMode::Value mode = c.mode2 ? LinkMode::Mode2 : LinkMode::Mode1;
        EXPECT_EQ(adaptor_link.mode, mode);
        EXPECT_EQ(adaptor_link.write_operation,
                  c.mode2 ? &write_register_mode2 : &write_register_mode1);
        EXPECT_EQ(adaptor_link.read_operation,
                  c.mode2 ? &read_register_mode2 : &read_register_mode1);
    }
}

TEST_F(DetectionTest, NeighbouringValuesAreNoAnswer) {
    for (const uint8_t value : {0x20, 0x22, 0x25, 0x61, 0xA1, 0x01}) {
        SCOPED_TRACE(int{value});
        for (ScriptedPeripheral& p : peripherals) {
            p.script.clear();
            for (int probe = 0; probe < 2; ++probe) {
                p.answer_mode1(value);
                p.answer_mode2(value);
            }
        }
        EXPECT_EQ(detect_unit_for_menu(), 0);
    }
}

TEST_F(DetectionTest, StatusLinesHeldStillNeverAnswer) {
    // Every level of the five status lines, held for the whole walk.
    for (int lines = 0; lines < 32; ++lines) {
        const uint8_t status = static_cast<uint8_t>(lines << 3);
        for (ScriptedPeripheral& p : peripherals) {
            p.script.clear();
            p.hold = status;
        }
        ASSERT_EQ(detect_unit_for_menu(), 0) << std::hex << int{status};
    }
    EXPECT_STREQ(menu_items[2].status, "Unit not detected");
    EXPECT_STREQ(menu_items[4].status, "No unit");
}

TEST_F(DetectionTest, TheAdaptorOnTheSecondEntryIsReportedAsLpt2) {
    peripherals[1].answer_mode1(0x21);
    peripherals[1].answer_mode1(0x21);
    EXPECT_EQ(detect_unit_for_menu(), 1);
    EXPECT_EQ(adaptor_link.unit_base, kLpt2);
    EXPECT_EQ(adaptor_link.data_port, kLpt2);
    EXPECT_EQ(adaptor_link.status_port, kLpt2 + 1);
    EXPECT_EQ(adaptor_link.control_port, kLpt2 + 2);
    EXPECT_STREQ(menu_items[2].status, "On LPT2");
    // The first answer wins: the third port is not probed.
    EXPECT_EQ(accesses_to(kLpt3), 0u);
    EXPECT_GT(accesses_to(kLpt1), 0u);
}

TEST_F(DetectionTest, HolesAreSkippedAndEveryEntryBehindThemIsWalked) {
    // A hole at LPT1 and two working ports behind it: the count is 2, but
    // the adaptor on LPT3, the third position, is found all the same and
    // named by its BIOS position.
    lpt_ports[0].base = 0;
    lpt_port_count = 2;
    peripherals[2].answer_mode1(0x21);
    peripherals[2].answer_mode1(0x21);
    EXPECT_EQ(detect_unit_for_menu(), 1);
    EXPECT_EQ(adaptor_link.unit_base, kLpt3);
    EXPECT_STREQ(menu_items[2].status, "On LPT3");
    EXPECT_EQ(accesses_to(kLpt1), 0u);
    EXPECT_GT(accesses_to(kLpt2), 0u);
}

TEST_F(DetectionTest, AFailedWalkBehindAHoleEndsOnTheLastPortTried) {
    lpt_ports[1].base = 0;
    lpt_port_count = 2;
    EXPECT_EQ(detect_unit_for_menu(), 0);
    EXPECT_GT(accesses_to(kLpt1), 0u);
    EXPECT_EQ(accesses_to(kLpt2), 0u);
    EXPECT_GT(accesses_to(kLpt3), 0u);
    EXPECT_EQ(adaptor_link.data_port, kLpt3);
    EXPECT_EQ(adaptor_link.control_port, kLpt3 + 2);
    EXPECT_STREQ(menu_items[2].status, "Unit not detected");
}

TEST_F(DetectionTest, NoPortsTouchesNoPort) {
    // What the census leaves when no port works: four holes.
    for (uint8_t i = 0; i < kLptPositions; ++i) lpt_ports[i].base = 0;
    lpt_port_count = 0;
    EXPECT_EQ(detect_unit_for_menu(), 0);
    EXPECT_TRUE(bench.trace().empty());
    EXPECT_STREQ(menu_items[2].status, "Unit not detected");
    EXPECT_STREQ(menu_items[4].status, "No unit");
}

TEST_F(DetectionTest, AFailedDetectionForgetsTheUnitButNotItsAnswer) {
    peripherals[0].answer_mode1(0x21);
    peripherals[0].answer_mode1(0x21);
    ASSERT_EQ(detect_unit_for_menu(), 1);
    // Pulled: the next detection finds nothing.
    peripherals[0].hold = kIdle;
    EXPECT_EQ(detect_unit_for_menu(), 0);
    EXPECT_EQ(adaptor_link.unit_base, 0);
    EXPECT_EQ(adaptor_link.unit_answered, 1);
    EXPECT_EQ(adaptor_link.mode, LinkMode::Mode1);
    EXPECT_EQ(adaptor_link.data_port, kLpt3);
}

TEST_F(DetectionTest, ProbeSequenceResetsOnceAndWritesWithTheMode1WriteThroughout) {
    adaptor_link.data_port = kLpt1;
    adaptor_link.status_port = kLpt1 + 1;
    adaptor_link.control_port = kLpt1 + 2;
    // Left in mode 2 by an earlier probe: the probe starts again from mode 1.
    select_link_mode(LinkMode::Mode2);
    interrupts_on();
    bench.start_trace();
    EXPECT_EQ(probe_unit(), ProbeNoAnswer);

    const uint16_t control = kLpt1 + 2;
    std::vector<PortAccess> expected;
    const std::pair<uint8_t, int> reset_phases[] = {{0x1B, 4}, {0x1A, 4}, {0x18, 24},
                                                    {0x19, 4}, {0x1A, 4}, {0x1B, 4}};
    for (const auto& [value, reads] : reset_phases) {
        expected.push_back(out(control, value));
        add_delay_reads(expected, reads);
    }
    const size_t reset_end = expected.size();
    add_mode1_write(expected, kLpt1, 0x00, 0x21);
    add_mode1_read(expected, kLpt1, 0x00);
    add_mode1_write(expected, kLpt1, 0x00, 0x22);
    const size_t first_attempt_end = expected.size();
    add_mode1_write(expected, kLpt1, 0x00, 0x21);
    add_mode2_read(expected, kLpt1, 0x00);
    add_mode1_write(expected, kLpt1, 0x00, 0x22);
    EXPECT_TRUE(same_sequence(bench.trace(), expected));
    ASSERT_EQ(bench.trace().size(), expected.size());

    // Interrupts stay off from the first reset write to the last access of
    // the first attempt, trailing delay reads included.
    for (size_t i = 0; i < first_attempt_end; ++i) {
        EXPECT_FALSE(bench.trace()[i].interrupts_on) << "access " << i;
    }
    EXPECT_GT(reset_end, 0u);
    // The second attempt's accesses lock interrupts each for itself: its
    // trailing delay reads run with them on again.
    EXPECT_TRUE(bench.trace().back().interrupts_on);
    EXPECT_EQ(save_interrupts(), 1);
    EXPECT_EQ(adaptor_link.mode, LinkMode::Mode1);
    EXPECT_EQ(adaptor_link.read_operation, &read_register_mode1);
}

class RecheckTest : public DetectionTest {
protected:
    void SetUp() override {
        DetectionTest::SetUp();
        adaptor_link.data_port = kLpt1;
        adaptor_link.status_port = kLpt1 + 1;
        adaptor_link.control_port = kLpt1 + 2;
        interrupts_on();
    }
};

TEST_F(RecheckTest, RestoresTheCommandRegisterAndKeepsTheMode1ReadEvenInMode2) {
    select_link_mode(LinkMode::Mode2);
    adaptor_link.unit_answered = 0;
    peripherals[0].answer_mode1(0x22);  // the command register as found
    peripherals[0].answer_mode1(0x21);  // after the stop command
    bench.start_trace();
    EXPECT_EQ(recheck_link(), 0);
    EXPECT_EQ(adaptor_link.read_operation, &read_register_mode1);
    EXPECT_EQ(adaptor_link.write_operation, &write_register_mode2);
    EXPECT_EQ(adaptor_link.mode, LinkMode::Mode2);
    EXPECT_EQ(adaptor_link.unit_answered, 1);
    const std::vector<RegisterWriteSeen> writes{{0x00, 0x21}, {0x00, 0x22}};
    EXPECT_EQ(register_writes(bench.trace(), kLpt1), writes);
    // No reset, and no lock around the group: the trailing delay reads of the
    // mode-1 reads run with interrupts on again.
    EXPECT_EQ(count_writes_of(bench.trace(), kLpt1 + 2, 0x18), 0u);
    size_t unlocked = 0;
    for (const PortAccess& a : bench.trace()) unlocked += a.interrupts_on;
    EXPECT_EQ(unlocked, 16u);
    EXPECT_EQ(save_interrupts(), 1);
}

TEST_F(RecheckTest, FallsBackToTheMode2Read) {
    peripherals[0].answer_mode1(0x00);  // mode-1 read: CR as found
    peripherals[0].answer_mode1(0x00);  // mode-1 read after the stop: no answer
    peripherals[0].answer_mode2(0x22);  // mode-2 read: CR as found
    peripherals[0].answer_mode2(0x23);  // after the stop: an answer
    EXPECT_EQ(recheck_link(), 0);
    EXPECT_EQ(adaptor_link.read_operation, &read_register_mode2);
    const std::vector<RegisterWriteSeen> writes{{0x00, 0x21}, {0x00, 0x21}, {0x00, 0x22}};
    EXPECT_EQ(register_writes(bench.trace(), kLpt1), writes);
}

TEST_F(RecheckTest, NoAnswerWithEitherReadClearsTheAnswerFlag) {
    adaptor_link.unit_answered = 1;
    EXPECT_EQ(recheck_link(), 1);
    EXPECT_EQ(adaptor_link.unit_answered, 0);
    EXPECT_EQ(adaptor_link.read_operation, &read_register_mode2);
    // Two rounds: each reads, stops the controller and reads again; nothing
    // is written back.
    const std::vector<RegisterWriteSeen> writes{{0x00, 0x21}, {0x00, 0x21}};
    EXPECT_EQ(register_writes(bench.trace(), kLpt1), writes);
    EXPECT_EQ(peripherals[0].status_reads, 8);
}

}  // namespace
