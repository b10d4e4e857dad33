// The headless keyboard: one key per look for a key, snapshots at the
// moment the system looks, waits counted in BIOS ticks, the end of the
// script when the system waits on.
#include "host/script_feeder.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "host/key_script.h"
#include "host/run_stop.h"
#include "sim/firmware/bios_keyboard.h"
#include "sim/firmware/firmware_gate.h"

namespace host {
namespace {

class ScriptFeederTest : public ::testing::Test {
protected:
    void SetUp() override {
        pc_ = sim::build_simulated_pc(sim::MachineConfig{});
        ASSERT_TRUE(pc_);
    }
    void use(const std::string& text) {
        const KeyScriptResult parsed = parse_key_script(text, "--keys");
        ASSERT_FALSE(parsed.error);
        script_ = parsed.script;
        feeder_ = std::make_unique<ScriptFeeder>(script_, *pc_, writer_);
    }
    // The system reads the key the feeder typed, as INT 16h would.
    uint16_t take_key() {
        sim::CpuRegisters regs;
        regs.ax = 0x1000;
        EXPECT_TRUE(sim::FirmwareGate(pc_->machine, pc_->dos).interrupt(0x16, regs));
        return regs.ax;
    }

    std::unique_ptr<sim::SimulatedPc> pc_;
    KeyScript script_;
    SnapshotWriter writer_{::testing::TempDir(), std::nullopt};
    std::unique_ptr<ScriptFeeder> feeder_;
};

TEST_F(ScriptFeederTest, OneKeyAtEachLookAndSnapshotsInBetween) {
    use("Down snap:first Enter");
    sim::Machine& machine = pc_->machine;
    feeder_->on_key_poll(machine, false);
    EXPECT_EQ(take_key(), 0x50E0);
    EXPECT_TRUE(writer_.taken().empty());
    // The next look takes the snapshot and delivers the key after it.
    machine.memory()[0xB8000] = 'S';
    feeder_->on_key_poll(machine, false);
    ASSERT_EQ(writer_.taken().size(), 1u);
    EXPECT_EQ(writer_.taken()[0].name, "first");
    EXPECT_EQ(writer_.taken()[0].screen.character_at(0, 0), 'S');
    EXPECT_EQ(take_key(), 0x1C0D);
    EXPECT_THROW(feeder_->on_key_poll(machine, true), ScriptExhausted);
    std::remove((::testing::TempDir() + "first.json").c_str());
}

TEST_F(ScriptFeederTest, AWaitLetsTheTicksPassBeforeTheNextKey) {
    use("wait:5 Esc");
    sim::Machine& machine = pc_->machine;
    const uint32_t start = machine.tick_count();
    int looks = 0;
    while (sim::keyboard_buffer_empty(machine)) {
        feeder_->on_key_poll(machine, true);
        ASSERT_LT(++looks, 100);
    }
    EXPECT_GE(machine.tick_count() - start, 5u);
    EXPECT_LE(machine.tick_count() - start, 6u);
    EXPECT_EQ(take_key(), 0x011B);
}

TEST_F(ScriptFeederTest, UnplugAndPlugTakeTheAdaptorOffItsPortAndBack) {
    use("unplug Esc plug Esc");
    ASSERT_TRUE(pc_->adaptor_plugged());
    feeder_->on_key_poll(pc_->machine, true);
    EXPECT_FALSE(pc_->adaptor_plugged());
    take_key();
    feeder_->on_key_poll(pc_->machine, true);
    EXPECT_TRUE(pc_->adaptor_plugged());
}

TEST_F(ScriptFeederTest, AKeyTheKeyboardLacksIsPassedOver) {
    sim::MachineConfig config;
    config.pc.keyboard = sim::KeyboardKind::Standard;
    pc_ = sim::build_simulated_pc(config);
    use("F11 F1");
    feeder_->on_key_poll(pc_->machine, true);
    sim::CpuRegisters regs;
    regs.ax = 0x0000;
    ASSERT_TRUE(sim::FirmwareGate(pc_->machine, pc_->dos).interrupt(0x16, regs));
    EXPECT_EQ(regs.ax, 0x3B00);
}

}  // namespace
}  // namespace host
