// The seam between the main board and its firmware: a board without
// firmware has empty vectors, no routines and no timer tick; install_firmware() fills the
// routine table by interrupt number; the machine calls through that table,
// and the table can be entered directly, as a processor reaching a routine's
// ROM entry point would.
#include <gtest/gtest.h>

#include "sim/firmware/firmware.h"
#include "sim/firmware/firmware_gate.h"
#include "sim/simulated_pc.h"
#include "sim_fixture.h"

namespace {

using machine_test::bda_word;
using machine_test::regs_ax;
using sim::CpuRegisters;
using sim::FaultKind;
using sim::Machine;
using sim::MachineConfig;

constexpr uint8_t kServedByFirmware[] = {0x00, 0x10, 0x11, 0x12, 0x15, 0x16,
                                         0x17, 0x1A, 0x20, 0x21, 0x2A, 0x2F};

bool served(uint8_t number) {
    for (uint8_t entry : kServedByFirmware) {
        if (entry == number) return true;
    }
    return false;
}

// Answers AX=1234h with AX=4321h and counts its calls.
int custom_calls = 0;
bool custom_routine(Machine&, sim::DosProcess&, CpuRegisters& regs) {
    ++custom_calls;
    if (regs.ax != 0x1234) return false;
    regs.ax = 0x4321;
    return true;
}

TEST(FirmwareRoutines, ABoardWithoutFirmwareHasEmptyVectorsAndNoRoutines) {
    Machine board{MachineConfig{}};
    for (unsigned number = 0; number < 256; ++number) {
        EXPECT_EQ(board.interrupt_table().routine(static_cast<uint8_t>(number)), nullptr) << number;
    }
    EXPECT_EQ(bda_word(board, 0x13), 0) << "no memory size until the BIOS writes it";
    board.advance_ps(machine_test::kTickPs * 3);
    EXPECT_EQ(board.tick_count(), 0u) << "no timer tick until the BIOS programs channel 0";
    for (uint8_t number : {0x10, 0x21}) {
        CpuRegisters regs = regs_ax(0x0F00);
        sim::DosProcess dos;
        EXPECT_FALSE(sim::FirmwareGate(board, dos).interrupt(number, regs));
        ASSERT_FALSE(board.faults().empty());
        EXPECT_EQ(board.faults().back().kind, FaultKind::EmptyInterruptVector) << int(number);
    }
}

TEST(FirmwareRoutines, InstallingFillsTheTableByInterruptNumberAndReplacesWhatWasThere) {
    Machine m{MachineConfig{}};
    m.interrupt_table().install_routine(0x60, custom_routine);
    sim::install_firmware(m);
    for (unsigned number = 0; number < 256; ++number) {
        const uint8_t n = static_cast<uint8_t>(number);
        EXPECT_EQ(m.interrupt_table().routine(n) != nullptr, served(n)) << number;
    }
    EXPECT_EQ(bda_word(m, 0x13), m.config().pc.memory_kb);
    const uint32_t ticks = m.tick_count();
    for (int i = 0; i < 7; ++i) m.advance_ps(machine_test::kTickPs / 2);
    EXPECT_EQ(m.tick_count(), ticks + 3) << "channel 0 runs the 18.2 Hz tick";
}

TEST(FirmwareRoutines, TheMachineCallsThroughTheTableOnceTheVectorLeadsSomewhere) {
    sim::SimulatedPc pc{MachineConfig{}};
    Machine& m = pc.machine;
    custom_calls = 0;
    CpuRegisters regs = regs_ax(0x1234);
    EXPECT_FALSE(sim::FirmwareGate(m, pc.dos).interrupt(0x60, regs))
        << "vector 60h is still 0000:0000";
    EXPECT_EQ(custom_calls, 0);
    m.interrupt_table().install_routine(0x60, custom_routine);
    m.set_vector(0x60, 0xF000, 0xE000);
    ASSERT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x60, regs));
    EXPECT_EQ(regs.ax, 0x4321);
    EXPECT_EQ(custom_calls, 1);
    // Taking the routine out leaves a vector into code nothing models.
    m.interrupt_table().install_routine(0x60, nullptr);
    m.clear_faults();
    regs = regs_ax(0x1234);
    EXPECT_FALSE(sim::FirmwareGate(m, pc.dos).interrupt(0x60, regs));
    ASSERT_EQ(m.faults().size(), 1u);
    EXPECT_EQ(m.faults()[0].kind, FaultKind::UnhandledService);
    EXPECT_NE(m.faults()[0].description.find("F000:E000"), std::string::npos)
        << m.faults()[0].description;
}

TEST(FirmwareRoutines, CallingARoutineDirectlyPassesByHooksAndTheVector) {
    sim::SimulatedPc pc{MachineConfig{}};
    Machine& m = pc.machine;
    // Software has pointed the video vector away and answers there itself;
    // entering the BIOS routine itself still reaches the ROM's answer.
    m.set_vector(0x10, 0, 0);
    CpuRegisters regs = regs_ax(0x0F00);  // current video mode
    ASSERT_TRUE(sim::FirmwareGate(m, pc.dos).call_firmware(0x10, regs));
    EXPECT_EQ(regs.ax >> 8, 80) << "columns";
    EXPECT_EQ(regs.ax & 0xFF, 3) << "colour text mode";
    EXPECT_TRUE(m.faults().empty());
    regs = regs_ax(0x0000);
    EXPECT_FALSE(sim::FirmwareGate(m, pc.dos).call_firmware(0x13, regs))
        << "no disk routine is installed";
    ASSERT_EQ(m.faults().size(), 1u);
    EXPECT_EQ(m.faults()[0].kind, FaultKind::UnhandledService);
}

}  // namespace
