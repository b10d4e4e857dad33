// The builder: a whole PC from a description, the PS/2 board's hold on its
// port, and plugging the adaptor in and out.
#include "sim/simulated_pc.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "parallel_fake_peripheral.h"
#include "sim/ps2/ps2_registers.h"
#include "support/builtin_machine.h"

namespace {

using sim::LptConfig;
using sim::MachineConfig;
using sim::SimulatedPc;
using sim_test::FakePeripheral;

// The census's bi-directional test on a built PC.
uint8_t data_with_direction_set(SimulatedPc& pc, uint16_t base) {
    // Bit 5 of the control register turns the data lines to input: it is set in EBh and clear in
    // 1Bh. If 55h comes back, the port still drives its latch and ignored the bit; another value
    // means the lines were released and something else set their level. The last write makes the
    // port drive again.
    pc.machine.out(base, 0x55);
    pc.machine.out(base + 2, 0xEB);
    const uint8_t seen = pc.machine.in(base);
    pc.machine.out(base + 2, 0x1B);
    return seen;
}

TEST(SimulatedPcTest, PortsStandInBiosOrderWithHolesKept) {
    MachineConfig config = test_support::preset();
    LptConfig second;
    second.base = 0x278;
    // An empty input mask describes a port that cannot turn its data lines around, so the check at
    // the end reads 55h back from it.
    second.input_mask = 0;
    LptConfig hole;
    hole.base = 0;
    // The braced list copies the first entry before the assignment replaces the vector, so reading
    // config.lpt inside it is fine.
    config.lpt = {config.lpt[0], hole, second};
    auto pc = sim::build_simulated_pc(config);
    ASSERT_NE(pc, nullptr);
    ASSERT_EQ(pc->lpt.size(), 3u);
    ASSERT_NE(pc->lpt[0], nullptr);
    EXPECT_EQ(pc->lpt[0]->base(), 0x378);
    // A hole becomes a null pointer, not a missing element, so an index in lpt matches the BIOS
    // order. Code that walks the vector has to test for null.
    EXPECT_EQ(pc->lpt[1], nullptr);
    ASSERT_NE(pc->lpt[2], nullptr);
    EXPECT_EQ(pc->lpt[2]->base(), 0x278);
    EXPECT_EQ(pc->ps2_board, nullptr);
    // Each port answers with its own description.
    EXPECT_NE(data_with_direction_set(*pc, 0x378), 0x55);
    EXPECT_EQ(data_with_direction_set(*pc, 0x278), 0x55);
}

// The BIOS lists the address, nothing answers at it: its three registers
// read the floating bus, as ports nothing claims do.
TEST(SimulatedPcTest, AListedAddressWithNoPortKeepsItsBiosWordAndReadsTheFloatingBus) {
    MachineConfig config = test_support::preset();
    LptConfig nothing_there;
    nothing_there.base = 0x278;
    // This differs from a hole: the base stays nonzero, so the BIOS word is filled in, but no port
    // object is built.
    nothing_there.present = false;
    config.lpt.push_back(nothing_there);
    auto pc = sim::build_simulated_pc(config);
    ASSERT_NE(pc, nullptr);
    EXPECT_EQ(pc->lpt[1], nullptr);
    const uint8_t* bda = pc->machine.memory() + 0x400;
    EXPECT_EQ(bda[0x0A] | bda[0x0B] << 8, 0x278);
    // Zeros are written first so that reading FFh proves no latch took them.
    for (uint16_t port = 0x278; port <= 0x27A; ++port) {
        pc->machine.out(port, 0x00);
        EXPECT_EQ(pc->machine.in(port), 0xFF) << port;
    }
    // The port that is there starts with the data latch it was left with.
    MachineConfig left = test_support::preset();
    // The adaptor is left out so that it cannot disturb the data lines before the latch is read.
    left.adaptor.present = false;
    left.lpt[0].power_on_data = 0x5A;
    auto other = sim::build_simulated_pc(left);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->machine.in(0x378), 0x5A);
    EXPECT_EQ(other->lpt[0]->data_latch(), 0x5A);
}

TEST(SimulatedPcTest, DescriptionsThatCannotBeBuiltAreRefusedWithAReason) {
    struct Case {
        const char* what;
        MachineConfig config;
    };
    std::vector<Case> cases;
    {
        MachineConfig c = test_support::preset();
        LptConfig overlapping;
        // A port takes three addresses. The preset's covers 378h to 37Ah and this one 37Ah to
        // 37Ch, so they share 37Ah.
        overlapping.base = 0x37A;
        c.lpt.push_back(overlapping);
        cases.push_back({"ports overlapping", c});
    }
    {
        MachineConfig c = test_support::preset("ps2");
        c.lpt[0].base = 0x100;  // 100h-102h covers the option register
        cases.push_back({"port over the PS/2 option register", c});
    }
    {
        MachineConfig c = test_support::preset();
        // The third register would be at FFFEh + 2 = 10000h, beyond the 16-bit port range.
        c.lpt[0].base = 0xFFFE;
        cases.push_back({"port past FFFFh", c});
    }
    {
        MachineConfig c = test_support::preset();
        c.adaptor.lpt = 2;
        cases.push_back({"adaptor on a missing entry", c});
    }
    {
        MachineConfig c = test_support::preset();
        c.lpt[0].base = 0;
        cases.push_back({"adaptor on a hole", c});
    }
    {
        MachineConfig c = test_support::preset();
        c.lpt[0].present = false;
        cases.push_back({"adaptor on an address with no port", c});
    }
    {
        MachineConfig c = test_support::preset();
        LptConfig printer_port;
        printer_port.base = 0x278;
        printer_port.present = false;
        printer_port.printer = true;
        c.lpt.push_back(printer_port);
        cases.push_back({"printer on an address with no port", c});
    }
    for (const Case& c : cases) {
        // The check and the builder have to agree: a description with a problem gives a reason
        // from the one and null from the other.
        EXPECT_NE(sim::machine_config_problem(c.config), "") << c.what;
        EXPECT_EQ(sim::build_simulated_pc(c.config), nullptr) << c.what;
    }
    // The same base on a machine that is not a PS/2 is fine.
    MachineConfig c = test_support::preset();
    // This is the counterpart of the PS/2 case above: 100h to 102h is refused there only because
    // the option register already has 102h.
    c.lpt[0].base = 0x100;
    EXPECT_EQ(sim::machine_config_problem(c), "");
}

// The PC's switch of the PS/2 port mode: open setup, rewrite bit 7 of 102h,
// close setup.
void set_ps2_mode(SimulatedPc& pc, bool extended) {
    // The option register can be read and written only between these two writes to 94h, and
    // rewriting just bit 7 keeps its port select and enable bits.
    const uint8_t saved = pc.machine.in(0x94);
    pc.machine.out(0x94, saved & 0x7F);
    const uint8_t option = pc.machine.in(0x102);
    pc.machine.out(0x102, extended ? (option & 0x7F) : (option | 0x80));
    pc.machine.out(0x94, saved);
}

TEST(SimulatedPcTest, Ps2PortTurnsItsLinesAroundOnlyInExtendedMode) {
    auto pc = sim::build_simulated_pc(test_support::preset("ps2"));
    ASSERT_NE(pc, nullptr);
    ASSERT_NE(pc->ps2_board, nullptr);
    // With the adaptor out nothing drives the released lines and they read FFh. That makes the
    // expected value exact instead of merely different from 55h.
    pc->unplug_adaptor();
    const uint16_t base = pc->lpt[0]->base();
    EXPECT_EQ(data_with_direction_set(*pc, base), 0x55);  // compatible at power-on
    set_ps2_mode(*pc, true);
    EXPECT_TRUE(pc->ps2_board->extended_mode());
    EXPECT_EQ(data_with_direction_set(*pc, base), 0xFF);
    set_ps2_mode(*pc, false);
    EXPECT_EQ(data_with_direction_set(*pc, base), 0x55);
}

TEST(SimulatedPcTest, Ps2DescribedInExtendedModeStartsBidirectionalAndGatesOnlyItsOwnPort) {
    MachineConfig config = test_support::preset("ps2");
    config.pc.ps2_port_mode = sim::Ps2PortMode::Extended;
    config.adaptor.present = false;
    LptConfig card;  // a second port on an adapter card
    card.base = 0x278;
    // The board's own port is entry 0, so the card has to come after it to stay outside the mode
    // bit's reach.
    config.lpt.push_back(card);
    auto pc = sim::build_simulated_pc(config);
    ASSERT_NE(pc, nullptr);
    EXPECT_EQ(data_with_direction_set(*pc, config.lpt[0].base), 0xFF);
    set_ps2_mode(*pc, false);
    EXPECT_EQ(data_with_direction_set(*pc, config.lpt[0].base), 0x55);
    // The board is back in compatible mode here, yet the card's port still turns its lines around.
    EXPECT_EQ(data_with_direction_set(*pc, 0x278), 0xFF);
}

TEST(SimulatedPcTest, Ps2ModeIsIgnoredOffAPs2) {
    MachineConfig config = test_support::preset();
    // Were this setting obeyed, the port would read 55h back below; FFh shows that it has no
    // effect without a PS/2 board.
    config.pc.ps2_port_mode = sim::Ps2PortMode::Compatible;
    auto pc = sim::build_simulated_pc(config);
    ASSERT_NE(pc, nullptr);
    EXPECT_EQ(pc->ps2_board, nullptr);
    pc->unplug_adaptor();
    EXPECT_EQ(data_with_direction_set(*pc, 0x378), 0xFF);
}

TEST(SimulatedPcTest, AdaptorPlugsAndUnplugsAtAnyMoment) {
    FakePeripheral fake;  // outlives the PC, which unplugs it on the way out
    auto pc = sim::build_simulated_pc(test_support::preset());
    ASSERT_NE(pc, nullptr);
    // The preset's own adaptor comes out first, so the pointer is changed only while nothing is
    // connected through it.
    pc->unplug_adaptor();
    pc->adaptor = &fake;
    EXPECT_FALSE(pc->adaptor_plugged());
    ASSERT_EQ(pc->adaptor_port(), pc->lpt[0].get());

    // Half-way through a register select the cable goes in.
    pc->machine.out(0x378, 0x07);
    pc->machine.out(0x37A, 0x15);
    ASSERT_TRUE(pc->plug_adaptor());
    EXPECT_TRUE(pc->adaptor_plugged());
    EXPECT_EQ(fake.connected_data, 0x07);
    EXPECT_EQ(fake.connected_control, 0x15);
    fake.lines = 0x00;
    pc->machine.out(0x37A, 0x14);
    EXPECT_EQ(fake.control_writes, (std::vector<uint8_t>{0x14}));
    // Status bit 7 is the inverse of its line and the low three bits read as ones, so five low
    // lines give 80h + 07h = 87h.
    EXPECT_EQ(pc->machine.in(0x379), 0x87);

    // ... and comes out again before the status read.
    pc->unplug_adaptor();
    EXPECT_FALSE(pc->adaptor_plugged());
    EXPECT_EQ(fake.disconnects, 1);
    // With the cable out the lines float high: bits 3 to 6 read 1, the inverted bit 7 reads 0,
    // giving 7Fh.
    EXPECT_EQ(pc->machine.in(0x379), 0x7F);
    pc->machine.out(0x37A, 0x1B);
    // The count stays at 1, so the write made while unplugged never reached the peripheral. It is
    // still latched, and the next connection reports it as 1Bh.
    EXPECT_EQ(fake.control_writes.size(), 1u);

    pc->unplug_adaptor();  // already out: nothing happens
    EXPECT_EQ(fake.disconnects, 1);
    ASSERT_TRUE(pc->plug_adaptor());
    EXPECT_EQ(fake.connects, 2);
    EXPECT_EQ(fake.connected_control, 0x1B);
}

TEST(SimulatedPcTest, AdaptorTakesThePrintersPlaceAndGivesItBack) {
    FakePeripheral fake;
    MachineConfig config = test_support::preset();
    config.lpt[0].printer = true;
    auto pc = sim::build_simulated_pc(config);
    ASSERT_NE(pc, nullptr);
    pc->unplug_adaptor();
    // The three states can be told apart by their status: DFh for the printer, 87h for the fake
    // with its lines low, 7Fh for an empty connector.
    EXPECT_EQ(pc->machine.in(0x379), 0xDF);  // the printer, ready
    pc->adaptor = &fake;
    fake.lines = 0x00;
    ASSERT_TRUE(pc->plug_adaptor());
    EXPECT_EQ(pc->machine.in(0x379), 0x87);
    pc->unplug_adaptor();
    EXPECT_EQ(pc->machine.in(0x379), 0xDF);
}

TEST(SimulatedPcTest, NoPortMeansNothingToPlugInto) {
    FakePeripheral fake;
    auto pc = sim::build_simulated_pc(test_support::preset("no-ports"));
    ASSERT_NE(pc, nullptr);
    EXPECT_TRUE(pc->lpt.empty());
    pc->adaptor = &fake;
    EXPECT_EQ(pc->adaptor_port(), nullptr);
    // With no port to use, plugging in reports failure and does not call the peripheral at all.
    EXPECT_FALSE(pc->plug_adaptor());
    EXPECT_FALSE(pc->adaptor_plugged());
    EXPECT_EQ(fake.connects, 0);
}

// These rules hold whatever is plugged in and whatever was written before. The function only
// reads, so it can be called between any two steps of the traffic without changing the latches.
void expect_register_rules(SimulatedPc& pc) {
    for (const auto& port : pc.lpt) {
        if (port == nullptr) continue;
        const uint16_t base = port->base();
        const uint8_t control = pc.machine.in(base + 2);
        EXPECT_EQ(control & 0xC0, 0xC0);
        EXPECT_EQ(control & 0x3F, port->control_latch() & 0x3F);
        EXPECT_EQ(pc.machine.in(base + 1) & 0x07, 0x07);
        // The data register must equal its latch only when the port drives the lines by itself. On
        // an open-collector port or with the lines turned to input, the peripheral can change what
        // is read.
        if (port->drives_data_lines() && !port->config().open_collector &&
            port->config().reads_back) {
            EXPECT_EQ(pc.machine.in(base), port->data_latch());
        }
    }
}

// Seeded random traffic over every register of the ports and the PS/2 board,
// with the cable going in and out; the registers must keep their rules.
TEST(SimulatedPcTest, RandomPortTrafficKeepsTheRegisterRules) {
    for (const char* name : {"default", "ps2", "xt", "two-ports"}) {
        SCOPED_TRACE(name);
        FakePeripheral fake;
        auto pc = sim::build_simulated_pc(test_support::preset(name));
        ASSERT_NE(pc, nullptr);
        pc->unplug_adaptor();
        pc->adaptor = &fake;
        // The PS/2 registers are in the list for every preset, so machines without the board get
        // stray traffic at these addresses too.
        std::vector<uint16_t> ports = {0x94, 0x102};
        for (const auto& port : pc->lpt) {
            if (port == nullptr) continue;
            for (uint16_t offset = 0; offset < 3; ++offset) ports.push_back(port->base() + offset);
        }
        // The seed is fixed and the generator's output is set by the standard, so a failing step
        // comes up again on each run. Adding or removing a draw in the loop changes all the
        // traffic after it.
        std::mt19937 random(0x4200);
        for (int step = 0; step < 20000; ++step) {
            const uint16_t port = ports[random() % ports.size()];
            const uint8_t value = static_cast<uint8_t>(random());
            // Out of eight values, one plugs, one unplugs, one changes the peripheral's lines, two
            // write and three read. Plugging when already in and unplugging when already out
            // happen often, and both must be harmless.
            switch (random() % 8) {
                case 0:
                    pc->plug_adaptor();
                    break;
                case 1:
                    pc->unplug_adaptor();
                    break;
                case 2:
                    fake.lines = value;
                    fake.pull = static_cast<uint8_t>(random());
                    break;
                case 3:
                case 4:
                    pc->machine.out(port, value);
                    break;
                default:
                    pc->machine.in(port);
                    break;
            }
            // The rules are checked at steps 0, 97, 194 and so on up to 19982; the call after the
            // loop covers the 17 steps that remain.
            if (step % 97 == 0) expect_register_rules(*pc);
        }
        expect_register_rules(*pc);
        pc->unplug_adaptor();
    }
}

}  // namespace
