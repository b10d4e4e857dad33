// The PC services of pc.h on the simulated PC: forwarding to the attached
// machine, the program heap budget, and how a run stops.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/pc.h"
#include "platform/sim_pc.h"
#include "sim/firmware/bios_keyboard.h"
#include "sim/firmware/firmware.h"
#include "sim/machine.h"
#include "sim/simulated_pc.h"

namespace {

// Calls the free functions of pc.h and checks their effect on a simulated PC, or sets up the PC
// and checks what the functions return. The functions take no machine argument: they act on the
// one last given to sim_pc::attach_machine, which the fixture sets in its constructor and clears
// in its destructor. Calls that cannot return to the program leave by an exception, ProcessEnded
// for a normal end and MachineFaulted for a fault.
class SimPcServices : public ::testing::Test {
protected:
    explicit SimPcServices(sim::MachineConfig config = {}) : pc(config) {
        sim_pc::attach_machine(&pc);
    }
    // The destructor body runs before the members are destroyed, so the PC is detached while it
    // still exists.
    ~SimPcServices() override { sim_pc::attach_machine(nullptr); }
    sim::SimulatedPc pc;
    // Refers into pc and so must be declared after it, since members are initialised in the order
    // of declaration.
    sim::Machine& machine = pc.machine;
};

TEST_F(SimPcServices, PortsMemoryAndInterruptFlagReachTheMachine) {
    EXPECT_EQ(peek_word(0x40, 0x63), 0x3D4);
    // The low byte goes first: 0x41 is the character at B800:0000 and 0x17 its attribute in the
    // next byte.
    poke_word(0xB800, 0, 0x1741);
    EXPECT_EQ(machine.memory()[0xB8000], 0x41);
    // The control word 0xB6 is binary 10 11 011 0: channel 2, low then high byte, mode 3.
    outb(0x43, 0xB6);
    outb(0x42, 0x34);
    EXPECT_EQ(machine.pit().mode(2), 3);
    interrupts_off();
    EXPECT_EQ(save_interrupts(), 0);
    EXPECT_FALSE(machine.interrupt_flag().enabled());
    restore_interrupts(1);
    EXPECT_TRUE(machine.interrupt_flag().enabled());
    EXPECT_EQ(inb(0x3FF), 0xFF);
}

TEST_F(SimPcServices, HeapBudgetRefusesWhatDoesNotFitAndCounts) {
    sim::MachineConfig config;
    config.pc.program_heap_bytes = 6000;
    sim::SimulatedPc small(config);
    // Takes the place of the fixture's own PC, so the budget of 6000 bytes applies from here. One
    // block of 4096 fits, but two would need 8192.
    sim_pc::attach_machine(&small);
    void* first = allocate(4096);
    ASSERT_NE(first, nullptr);
    std::memset(first, 0xAA, 4096);
    EXPECT_EQ(allocate(4096), nullptr) << "the second save buffer does not fit";
    // A reference to the live counters: the checks after release() see the new values without
    // asking again. The refused request counts as a failure, not as an allocation.
    const sim_pc::HeapCounters& heap = sim_pc::heap_counters();
    EXPECT_EQ(heap.allocations, 1u);
    EXPECT_EQ(heap.failures, 1u);
    EXPECT_EQ(heap.live_blocks, 1u);
    release(first);
    EXPECT_EQ(heap.releases, 1u);
    EXPECT_EQ(heap.live_blocks, 0u);
    EXPECT_EQ(heap.live_bytes, 0u);
    void* again = allocate(4096);
    EXPECT_NE(again, nullptr) << "released memory is there again";
    release(again);
}

TEST_F(SimPcServices, EndProcessStopsTheRunWithTheExitCode) {
    write_stdout("bye\n", 4);
    try {
        end_process(1);
        FAIL() << "end_process returned";
    } catch (const sim_pc::ProcessEnded& ended) {
        EXPECT_EQ(ended.exit_code, 1);
    }
    EXPECT_EQ(sim_pc::program_output(), "bye\n");
    EXPECT_TRUE(pc.dos.ended);
}

TEST_F(SimPcServices, FaultInsideAServiceStopsTheRun) {
    Regs regs;
    regs.ax = 0x0100;
    try {
        // Nothing is hooked on 69h and its vector is empty after power-on, so the call has nowhere
        // to go.
        call_interrupt(0x69, regs);
        FAIL() << "a call through an empty vector returned";
    } catch (const sim_pc::MachineFaulted& fault) {
        EXPECT_NE(fault.description.find("69h"), std::string::npos);
    }
}

TEST_F(SimPcServices, KeyCheckConventionAndVersion) {
    Regs regs;
    regs.ax = 0x1100;
    call_interrupt(0x16, regs);
    // With no key waiting the answer is carry set and AX zero. A waiting key clears carry and
    // gives its scan code in AH and its character in AL, so Enter reads 0x1C0D.
    EXPECT_EQ(regs.carry, 1);
    EXPECT_EQ(regs.ax, 0);
    sim::type_key(machine, sim::KeyStroke{0x1C, 0x0D});
    // The call before left 0 in AX, so the function number must be loaded again.
    regs.ax = 0x1100;
    call_interrupt(0x16, regs);
    EXPECT_EQ(regs.carry, 0);
    EXPECT_EQ(regs.ax, 0x1C0D);
    regs.ax = 0x3000;
    call_interrupt(0x21, regs);
    EXPECT_EQ(low_byte(regs.ax), 6);
    EXPECT_EQ(high_byte(regs.ax), 22);
}

class NcbAnswer : public sim::InterruptHook {
public:
    bool on_interrupt(sim::Machine& machine, uint8_t, sim::CpuRegisters& regs) override {
        // Finds the block through ES:BX, the way a NetBIOS caller passes it.
        uint8_t* ncb = machine.memory() + sim::Machine::linear_address(regs.es, regs.bx);
        if (ncb[0] == 0x7F) ncb[1] = 0x03;  // invalid command
        return true;
    }
};

TEST_F(SimPcServices, BlockOfTheProgramIsSeenAndWrittenByTheService) {
    NcbAnswer netbios;
    machine.interrupt_table().hook(0x5C, &netbios);
    uint8_t ncb[64] = {};
    ncb[0] = 0x7F;
    Regs regs;
    // The array lives outside the machine's memory. The hook can see 0x7F, and the test its 0x03,
    // only if the bytes are carried both ways.
    call_interrupt_with_block(0x5C, regs, ncb, sizeof ncb);
    EXPECT_EQ(ncb[1], 0x03);
}

TEST_F(SimPcServices, ClockAndTimedSequences) {
    ClockReading now{};
    read_clock(now);
    EXPECT_EQ(now.year, 1993);
    EXPECT_EQ(now.month, 12);
    EXPECT_EQ(now.day, 21);
    EXPECT_EQ(now.weekday, 2) << "21 December 1993 was a Tuesday";
    EXPECT_EQ(now.hour, 10);
    // Three zeros are what a 386 gives: the first rules out the 8088 and 80188 classes, the second
    // the 286 and the third the 486.
    EXPECT_EQ(probe_push_sp_decrements(), 0);
    EXPECT_EQ(probe_gdtr_sixth_byte(), 0);
    EXPECT_EQ(probe_alignment_flag_sticks(), 0);
    const uint64_t before = machine.now_ps();
    run_division_passes(125, 1);
    // XOR DX,DX (2 clocks), 125 passes of 101 pairs of 25 clocks, each pass
    // but the last closed by DEC, JZ not taken and JMP (13 clocks), the last
    // by DEC and JZ taken (9), at 33 MHz.
    EXPECT_NEAR((machine.now_ps() - before) / 1e6, (2 + 125.0 * 101 * 25 + 124 * 13 + 9) / 33.0,
                0.01);
}

TEST(SimPcDetached, ServicesWithoutAMachineFault) {
    // Detaches explicitly, so the result does not depend on which tests ran before.
    sim_pc::attach_machine(nullptr);
    EXPECT_THROW(inb(0x61), sim_pc::MachineFaulted);
}

}  // namespace
