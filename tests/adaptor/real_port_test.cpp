// The adaptor on a whole simulated PC, reached through the machine's port
// space and a real parallel port: its inversions, its direction rule, and the
// cable plugged and pulled by the PC builder.
#include <gtest/gtest.h>

#include <memory>

#include "support/builtin_machine.h"
#include "sim/simulated_pc.h"
#include "tests/adaptor/pc_side.h"

namespace adaptor_test {
namespace {

constexpr uint16_t kDelayPort = 0x61;

class MachinePort : public PcPort {
public:
    MachinePort(sim::Machine& machine, uint16_t base) : machine_(machine), base_(base) {}
    void out_data(uint8_t value) override { machine_.out(base_, value); }
    void out_control(uint8_t value) override {
        machine_.out(static_cast<uint16_t>(base_ + 2), value);
    }
    uint8_t in_status() override { return machine_.in(static_cast<uint16_t>(base_ + 1)); }
    uint8_t in_data() override { return machine_.in(base_); }
    void delay_reads(int count) override {
        for (int i = 0; i < count; ++i) machine_.in(kDelayPort);
    }
    void wait_us(uint64_t us) override {
        machine_.clock().advance_ps(us * sim::kPicosecondsPerMicrosecond);
    }

private:
    sim::Machine& machine_;
    uint16_t base_;
};

struct PresetPc {
    explicit PresetPc(const char* name)
        : pc(sim::build_simulated_pc(test_support::preset(name))) {}
    sim::Adaptor& adaptor() { return *pc->adaptor_model; }
    MachinePort port_at(uint16_t base) { return MachinePort(pc->machine, base); }

    std::unique_ptr<sim::SimulatedPc> pc;
};

TEST(RealPort, TheBuilderPlugsTheDescribedAdaptorIn) {
    PresetPc machine("default");
    ASSERT_NE(machine.pc->adaptor_model, nullptr);
    EXPECT_EQ(machine.pc->adaptor, machine.pc->adaptor_model.get());
    EXPECT_TRUE(machine.pc->adaptor_plugged());
    EXPECT_TRUE(machine.adaptor().linked());

    PresetPc empty("no-adaptor");
    EXPECT_EQ(empty.pc->adaptor_model, nullptr);
    MachinePort port = empty.port_at(0x378);
    PcSide pc(port, LinkMode::One);
    EXPECT_EQ(pc.probe_unit(), 1);
}

TEST(RealPort, EachTypeAnswersItsProbeAndLoopsBack) {
    struct Case {
        const char* preset;
        uint8_t probe;
    };
    for (const Case& c : {Case{"default", 0}, Case{"type2", 2}}) {
        SCOPED_TRACE(c.preset);
        PresetPc machine(c.preset);
        MachinePort port = machine.port_at(0x378);
        PcSide pc(port, LinkMode::One);
        ASSERT_EQ(pc.probe_unit(), c.probe);
        pc.init_controller();
        ASSERT_EQ(pc.transmit_frame(PcSide::loopback_frame(), kTcrNicLoopback), 0);
        EXPECT_EQ(pc.wait_transmit_done(), 0);
        EXPECT_EQ(pc.check_received(), 0);
        EXPECT_EQ(pc.read_fifo_bytes(),
                  (std::array<uint8_t, 7>{0x00, 0x30, 0x76, 0x32, 0x00, 0x30, 0x76}));
        EXPECT_EQ(pc.recorded_tsr() & 0x13, 0x13);
        EXPECT_EQ(pc.recorded_isr(), 0x02);
    }
}

TEST(RealPort, EightBitReadsWorkOnlyWhereThePortTurnsItsLines) {
    struct Case {
        const char* preset;
        bool eight_bit_works;
    };
    for (const Case& c : {Case{"default", true}, Case{"unidirectional", false}}) {
        SCOPED_TRACE(c.preset);
        PresetPc machine(c.preset);
        MachinePort port = machine.port_at(0x378);
        PcSide pc(port, LinkMode::One);
        ASSERT_EQ(pc.probe_unit(), 0);
        pc.init_controller();
        EXPECT_EQ(pc.fill_and_verify(0x2000, 0x2000, 0x03, ReadWidth::HalfByte), 0);
        EXPECT_EQ(pc.fill_and_verify(0x2000, 0x2000, 0x03, ReadWidth::EightBit, 0x66),
                  c.eight_bit_works ? 0 : 1);
    }
}

TEST(RealPort, ThePresetFaultsReachTheBoard) {
    {
        PresetPc machine("ram-8k");
        MachinePort port = machine.port_at(0x378);
        PcSide pc(port, LinkMode::One);
        ASSERT_EQ(pc.probe_unit(), 0);
        pc.init_controller();
        EXPECT_EQ(pc.fill_and_verify(0x2000, 0x2000, 0x03, ReadWidth::HalfByte), 0);
        EXPECT_EQ(pc.fill_and_verify(0x0000, 0x2000, 0x03, ReadWidth::HalfByte), 1);
    }
    {
        PresetPc machine("ram-fail");
        MachinePort port = machine.port_at(0x378);
        PcSide pc(port, LinkMode::One);
        ASSERT_EQ(pc.probe_unit(), 0);
        pc.init_controller();
        bool any_fails = false;
        for (uint8_t fill : {0x00, 0xFF, 0x03}) {
            any_fails |= pc.fill_and_verify(0x0000, 0x8000, fill, ReadWidth::HalfByte) != 0;
        }
        EXPECT_TRUE(any_fails);
    }
}

TEST(RealPort, TheEepromRecordReadsThroughThePortAndTheCableCanBePulled) {
    PresetPc machine("default");
    MachinePort port = machine.port_at(0x378);
    PcSide pc(port, LinkMode::One);
    const sim::EepromWords words = machine.adaptor().eeprom_words();
    pc.eeprom_read_word(0);  // thrown away, as the utility does
    for (uint8_t address = 0; address < 64; ++address) {
        EXPECT_EQ(pc.eeprom_read_word(address), words[address]);
    }
    EXPECT_EQ(pc.eeprom_read_word(3), 0x0100);  // model 1.00

    machine.pc->unplug_adaptor();
    EXPECT_FALSE(machine.adaptor().linked());
    EXPECT_EQ(pc.probe_unit(), 1);
    EXPECT_EQ(pc.eeprom_read_word(3), 0x0000);  // the port reads BUSY floating high: 0
    machine.pc->plug_adaptor();
    EXPECT_EQ(pc.probe_unit(), 0);
}

}  // namespace
}  // namespace adaptor_test
