// The parallel port driven through the machine's port space, as the PC sees
// it, with a fake peripheral on the connector.
#include "sim/parallel/parallel_port.h"
#include "sim/firmware/firmware.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "parallel_fake_peripheral.h"
#include "sim/machine.h"
#include "sim/parallel/printer.h"

namespace {

using sim::LptConfig;
using sim::Machine;
using sim::MachineConfig;
using sim::ParallelPort;
using sim_test::FakePeripheral;

constexpr uint16_t kBase = 0x378;
constexpr uint16_t kData = kBase;
constexpr uint16_t kStatus = kBase + 1;
constexpr uint16_t kControl = kBase + 2;

// The defaults make a port whose data lines turn to inputs when control AND 20h equals 20h. A mask
// of zero makes one that drives them whatever control holds.
LptConfig port_config(uint8_t input_mask = 0x20, uint8_t input_value = 0x20,
                      bool open_collector = false, bool reads_back = true) {
    LptConfig config;
    config.base = kBase;
    config.input_mask = input_mask;
    config.input_value = input_value;
    config.open_collector = open_collector;
    config.reads_back = reads_back;
    return config;
}

// A machine without ports of its own; each test puts one port on it.
MachineConfig bare_machine() {
    MachineConfig config;
    config.lpt.clear();
    config.adaptor.present = false;
    return config;
}

// make_port plugs in the fake, so a test that calls it starts with one connect already counted.
// The order of the members matters: they are destroyed in reverse, so the port goes before the
// machine and the fake it points to.
class ParallelPortTest : public ::testing::Test {
protected:
    void make_port(const LptConfig& config) {
        port = std::make_unique<ParallelPort>(machine, config);
        port->attach(&fake);
    }

    FakePeripheral fake;
    Machine machine{bare_machine()};
    std::unique_ptr<ParallelPort> port;
};

TEST_F(ParallelPortTest, DataLatchReadsBackAndReachesThePeripheralOnEveryWrite) {
    make_port(port_config());
    fake.pull = 0x00;  // a driving port must win against any pull
    // FFh comes twice so that a port passing on only changed values would fail the list below.
    for (uint8_t value : {0x00, 0x55, 0xAA, 0xFF, 0xFF}) {
        machine.out(kData, value);
        EXPECT_EQ(machine.in(kData), value);
    }
    EXPECT_EQ(fake.data_writes, (std::vector<uint8_t>{0x00, 0x55, 0xAA, 0xFF, 0xFF}));
    EXPECT_EQ(port->data_latch(), 0xFF);
}

struct InputRuleCase {
    uint8_t input_mask;
    uint8_t input_value;
    uint8_t control;
    bool lines_are_inputs;
};

// GoogleTest finds this by the argument's type and uses it to print a failing row. The int
// conversions matter because a uint8_t would go to the stream as a character.
void PrintTo(const InputRuleCase& c, std::ostream* os) {
    *os << std::hex << "mask " << int{c.input_mask} << " value " << int{c.input_value}
        << " control " << int{c.control};
}

class ParallelInputRuleTest : public ParallelPortTest,
                              public ::testing::WithParamInterface<InputRuleCase> {};

// Lines are inputs when control AND mask equals value: with mask E0h and value 20h, control 26h
// gives 20h and matches, while 66h gives 60h and the port keeps driving. Pull 3Ch and latch 55h
// differ, so the byte read shows which side it came from.
TEST_P(ParallelInputRuleTest, DataLinesTurnToInputsOnlyWhenTheControlValueMatches) {
    const InputRuleCase& c = GetParam();
    make_port(port_config(c.input_mask, c.input_value));
    fake.pull = 0x3C;
    machine.out(kData, 0x55);
    machine.out(kControl, c.control);
    EXPECT_EQ(port->drives_data_lines(), !c.lines_are_inputs);
    EXPECT_EQ(machine.in(kData), c.lines_are_inputs ? 0x3C : 0x55);
    // The latch is untouched by the turn-around: driving again shows it.
    // value XOR mask differs from value in every masked bit.
    machine.out(kControl, static_cast<uint8_t>(c.input_value ^ c.input_mask));
    EXPECT_EQ(machine.in(kData), 0x55);
}

// The zero-mask rows are an exception to the comparison: any control AND 0 equals their value 0,
// yet the lines must stay driven. A port that only compared would fail both.
INSTANTIATE_TEST_SUITE_P(
    Rules, ParallelInputRuleTest,
    ::testing::Values(
        // Direction in bit 5, the usual bi-directional port.
        InputRuleCase{0x20, 0x20, 0x20, true}, InputRuleCase{0x20, 0x20, 0xEB, true},
        InputRuleCase{0x20, 0x20, 0x1B, false}, InputRuleCase{0x20, 0x20, 0x00, false},
        // A port that reads only with one of the 8-bit read patterns.
        InputRuleCase{0xE0, 0x20, 0x26, true}, InputRuleCase{0xE0, 0x20, 0x66, false},
        InputRuleCase{0xE0, 0x20, 0x86, false}, InputRuleCase{0xE0, 0x20, 0x06, false},
        // Direction sense reversed.
        InputRuleCase{0x20, 0x00, 0x06, true}, InputRuleCase{0x20, 0x00, 0x26, false},
        // A port that always drives.
        InputRuleCase{0x00, 0x00, 0x00, false}, InputRuleCase{0x00, 0x00, 0xFF, false}));

TEST_F(ParallelPortTest, InputLinesFloatHighWithNothingAttached) {
    make_port(port_config());
    port->detach();
    machine.out(kData, 0x00);
    machine.out(kControl, 0x20);
    EXPECT_EQ(machine.in(kData), 0xFF);
}

// A line is high only if latch and peripheral both leave it high, so a read gives latch AND pull:
// 0Fh AND 5Ah is 0Ah. The zero mask keeps the port driving, so the peripheral's byte gets in
// without any turn-around.
TEST_F(ParallelPortTest, OpenCollectorOutputsArePulledLowByThePeripheral) {
    make_port(port_config(0x00, 0x00, /*open_collector=*/true));
    fake.pull = 0x5A;
    machine.out(kData, 0xFF);
    EXPECT_EQ(machine.in(kData), 0x5A);  // register at FFh: the peripheral's byte
    machine.out(kData, 0x0F);
    EXPECT_EQ(machine.in(kData), 0x0A);  // a line driven low stays low
    fake.pull = 0xFF;
    EXPECT_EQ(machine.in(kData), 0x0F);
}

TEST_F(ParallelPortTest, TotemPoleOutputsIgnoreThePull) {
    make_port(port_config(0x00, 0x00, /*open_collector=*/false));
    fake.pull = 0x5A;
    machine.out(kData, 0xFF);
    EXPECT_EQ(machine.in(kData), 0xFF);
}

// Control 20h would otherwise let in the pull of 12h, so FFh on both reads shows that neither
// latch nor peripheral reaches the register.
TEST_F(ParallelPortTest, PortWithoutReadBufferReadsFloatingBusInBothDirections) {
    make_port(port_config(0x20, 0x20, false, /*reads_back=*/false));
    fake.pull = 0x12;
    machine.out(kData, 0x00);
    EXPECT_EQ(machine.in(kData), 0xFF);  // the census's read-back of zero fails
    machine.out(kControl, 0x20);
    EXPECT_EQ(machine.in(kData), 0xFF);
    // The latch still drives the connector.
    EXPECT_EQ(fake.data_writes, (std::vector<uint8_t>{0x00}));
}

struct StatusCase {
    uint8_t lines;
    uint8_t status;
};

void PrintTo(const StatusCase& c, std::ostream* os) {
    *os << std::hex << "lines " << int{c.lines} << " status " << int{c.status};
}

class ParallelStatusTest : public ParallelPortTest,
                           public ::testing::WithParamInterface<StatusCase> {};

TEST_P(ParallelStatusTest, StatusRegisterShowsTheLinesWithBusyInverted) {
    make_port(port_config());
    fake.lines = GetParam().lines;
    EXPECT_EQ(machine.in(kStatus), GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(Lines, ParallelStatusTest,
                         ::testing::Values(StatusCase{0xF8, 0x7F}, StatusCase{0x00, 0x87},
                                           StatusCase{0x80, 0x07}, StatusCase{0x08, 0x8F},
                                           StatusCase{0x78, 0xFF}, StatusCase{0xA8, 0x2F},
                                           // bits 0-2 from the peripheral carry nothing
                                           StatusCase{0x07, 0x87}, StatusCase{0xFF, 0x7F}));

// 7Fh is also what F8h, every line high, reads as; only the inverted bit 7 comes out low.
TEST_F(ParallelPortTest, EmptyPortStatusFloatsHigh) {
    make_port(port_config());
    port->detach();
    EXPECT_EQ(machine.in(kStatus), 0x7F);
}

TEST_F(ParallelPortTest, StatusRegisterIgnoresWrites) {
    make_port(port_config());
    fake.lines = 0x50;
    machine.out(kStatus, 0x00);
    EXPECT_EQ(machine.in(kStatus), 0xD7);
    EXPECT_TRUE(fake.data_writes.empty());
    EXPECT_TRUE(fake.control_writes.empty());
}

// A read gives the written byte OR C0h: 1Bh reads as DBh, and 40h reads as C0h just as 00h does.
TEST_F(ParallelPortTest, ControlReadsBackBitsZeroToFiveWithSixAndSevenHigh) {
    make_port(port_config());
    const uint8_t written[] = {0x00, 0x1B, 0x1B, 0xEB, 0x3F, 0x40, 0x26};
    const uint8_t read[] = {0xC0, 0xDB, 0xDB, 0xEB, 0xFF, 0xC0, 0xE6};
    for (size_t i = 0; i < sizeof written; ++i) {
        machine.out(kControl, written[i]);
        EXPECT_EQ(machine.in(kControl), read[i]) << "after writing " << int{written[i]};
    }
    // Every write reaches the peripheral as written, repeats and bits 6-7 too.
    EXPECT_EQ(fake.control_writes, std::vector<uint8_t>(std::begin(written), std::end(written)));
}

// CCh read back means 0Ch in the six bits that are kept. Bit 5 is clear, so the default rule
// leaves the data lines driven.
TEST_F(ParallelPortTest, PowerOnLatchesAreTheBiosPrinterInitialisation) {
    make_port(port_config());
    EXPECT_EQ(machine.in(kData), 0x00);
    EXPECT_EQ(machine.in(kControl), 0xCC);
    EXPECT_TRUE(port->drives_data_lines());
}

// The connected call carries both latches, so a peripheral plugged in late learns what was written
// while the connector was empty. The write lists stay empty because attaching is not reported as a
// write.
TEST_F(ParallelPortTest, PluggingInShowsTheLatchesWithoutAWriteAndPullingOutSilencesIt) {
    make_port(port_config());
    port->detach();
    EXPECT_EQ(fake.disconnects, 1);
    machine.out(kData, 0x42);
    machine.out(kControl, 0x1B);
    port->attach(&fake);
    EXPECT_EQ(fake.connects, 2);  // once in make_port, once now
    EXPECT_EQ(fake.connected_data, 0x42);
    EXPECT_EQ(fake.connected_control, 0x1B);
    EXPECT_TRUE(fake.data_writes.empty());
    EXPECT_TRUE(fake.control_writes.empty());

    port->detach();
    // Had the port still asked the fake, lines of 0 would read as 87h and not 7Fh.
    fake.lines = 0x00;
    machine.out(kData, 0x01);
    machine.out(kControl, 0x1A);
    EXPECT_EQ(machine.in(kStatus), 0x7F);
    EXPECT_TRUE(fake.data_writes.empty());
    EXPECT_EQ(fake.status_asks, 0);
}

// Attaching without a detach first must still tell the old peripheral that it is unplugged. The
// new one's lines of 0 read as 87h where the old one's F8h would read as 7Fh, so the status shows
// which is on the connector.
TEST_F(ParallelPortTest, AttachingAnotherPeripheralPullsTheFirst) {
    make_port(port_config());
    FakePeripheral other;
    other.lines = 0x00;
    port->attach(&other);
    EXPECT_EQ(fake.disconnects, 1);
    EXPECT_EQ(other.connects, 1);
    EXPECT_EQ(machine.in(kStatus), 0x87);
    machine.out(kData, 0x33);
    EXPECT_TRUE(fake.data_writes.empty());
    EXPECT_EQ(other.data_writes, (std::vector<uint8_t>{0x33}));
}

// The gate's answer counts at the time of the read: it changes between reads with no write to the
// port, and the byte follows it. The capture by reference lets the test change the answer without
// setting the gate again.
TEST_F(ParallelPortTest, DirectionGateHoldsTheLinesDrivenWhileItRefuses) {
    make_port(port_config());
    bool extended = false;
    port->set_direction_gate([&extended] { return extended; });
    fake.pull = 0x81;
    machine.out(kData, 0x55);
    machine.out(kControl, 0x20);
    EXPECT_EQ(machine.in(kData), 0x55);
    extended = true;
    EXPECT_EQ(machine.in(kData), 0x81);
    extended = false;
    EXPECT_EQ(machine.in(kData), 0x55);
}

// The bi-directional test of the census, as the PC runs it: 55h on the data
// lines, control EBh, read the data register, control 1Bh.
uint8_t bidirectional_probe(Machine& machine) {
    machine.out(kData, 0x55);
    machine.out(kControl, 0xEB);
    // Bit 5 of EBh is set, so a port with the 20h rule shows its input lines here. The read must
    // come before 1Bh clears that bit and the latch drives again.
    const uint8_t seen = machine.in(kData);
    machine.out(kControl, 0x1B);
    return seen;
}

TEST_F(ParallelPortTest, CensusTellsABidirectionalPortFromAnOutputOnlyOne) {
    make_port(port_config(0x20, 0x20));
    EXPECT_NE(bidirectional_probe(machine), 0x55);
    EXPECT_EQ(machine.in(kControl), 0xDB);

    // The new port is built before the assignment destroys the old one, so both exist for a
    // moment, and the new one must answer at 378h afterwards. Nothing is attached to it, but a
    // port that always drives reads back its own latch.
    port = std::make_unique<ParallelPort>(machine, port_config(0x00, 0x00));
    EXPECT_EQ(bidirectional_probe(machine), 0x55);
}

// DFh stands for lines of 58h: flipping bit 7 gives D8h, and the low bits add 7. The status must
// hold while the control lines change. On an open-collector port a pull would clear bits of the
// FFh written, so reading FFh shows there is none.
TEST(ParallelPrinterTest, PrinterHoldsAReadyStatusAndPullsNothing) {
    Machine machine{bare_machine()};
    sim::install_firmware(machine);
    LptConfig config = port_config(0x00, 0x00, /*open_collector=*/true);
    ParallelPort port(machine, config);
    sim::Printer printer;
    port.attach(&printer);
    for (uint8_t control : {0x1B, 0x1A, 0x15, 0x14, 0x10, 0x11}) {
        machine.out(kControl, control);
        EXPECT_EQ(machine.in(kStatus), 0xDF);
    }
    machine.out(kData, 0xFF);
    EXPECT_EQ(machine.in(kData), 0xFF);
}

}  // namespace
