// The byte-wide bus's prefetch queue: on the 8088 and 80188 a run of short
// instructions waits for its code bytes, a long instruction lets the queue
// fill behind it, and a jump empties it; on the 16-bit bus of the 8086 and
// 80186 (and from the 286 on) the documented counts stand alone.
#include <gtest/gtest.h>

#include "sim/devices/cpu_timing.h"
#include "x86/processor_runner.h"

namespace {

using sim::CpuClass;

// The clocks the processor spends on `code` run after `setup`, both ended
// the same way.
uint64_t clocks_of(CpuClass cpu, bool sixteen_bit_bus, const std::vector<uint8_t>& setup,
                   const std::vector<uint8_t>& code) {
    sim::MachineConfig config = x86_test::machine_with(cpu);
    config.pc.sixteen_bit_bus = sixteen_bit_bus;
    std::vector<uint8_t> program = setup;
    program.insert(program.end(), code.begin(), code.end());
    const x86_test::Run bare = x86_test::run_code_on(config, setup);
    const x86_test::Run timed = x86_test::run_code_on(config, program);
    EXPECT_EQ(timed.stop, sim::x86::StopReason::ProcessEnded);
    const uint64_t ps = timed.pc->machine.now_ps() - bare.pc->machine.now_ps();
    const double clock_ps = 1e12 / static_cast<double>(sim::cpu_clock_hz(config.pc));
    return static_cast<uint64_t>(static_cast<double>(ps) / clock_ps + 0.5);
}

TEST(PrefetchQueue, ShortInstructionsWaitForTheirBytesOnTheByteBus) {
    // CLI; MOV BX,AAAAh; MOV SI,5555h; XOR DX,DX; JMP SHORT to the next: the
    // code under test meets an empty queue. Each case leaves it empty again,
    // as the setup alone leaves it for the end of the program.
    const std::vector<uint8_t> setup = {0xFA, 0xBB, 0xAA, 0xAA, 0xBE, 0x55,
                                        0x55, 0x31, 0xD2, 0xEB, 0x00};
    struct Case {
        const char* what;
        std::vector<uint8_t> code;
        uint64_t byte_bus;     // 8088 and 80188 classes on their byte bus
        uint64_t sixteen_bit;  // the same classes on a 16-bit bus
    };
    const Case cases[] = {
        // Each NOP (3 clocks) waits a bus cycle for its byte.
        {"five NOPs", {0x90, 0x90, 0x90, 0x90, 0x90}, 5 * (3 + 4), 5 * 3},
        // MOV and DIV wait two bus cycles each; the 145 clocks of the
        // division fill the queue, so the four NOPs after it wait for none.
        {"MOV AX,BX; DIV SI; four NOPs",
         {0x89, 0xD8, 0xF7, 0xF6, 0x90, 0x90, 0x90, 0x90},
         (2 + 8) + (145 + 8) + 4 * 3,
         2 + 145 + 4 * 3},
        // MOV AX,imm16 (4 clocks) waits for its three bytes and fetches one
        // behind it, which the NOP then finds in the queue.
        {"MOV AX,1234h; NOP", {0xB8, 0x34, 0x12, 0x90}, (4 + 12) + 3, 4 + 3},
        // The jump (15) waits for its two bytes and empties the queue: the
        // NOP at the target waits again.
        {"JMP SHORT to the next; NOP", {0xEB, 0x00, 0x90}, (15 + 8) + (3 + 4), 15 + 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(clocks_of(CpuClass::I8088, false, setup, c.code), c.byte_bus);
        EXPECT_EQ(clocks_of(CpuClass::I8088, true, setup, c.code), c.sixteen_bit);
    }
}

// The 80188 fetches through the same queue; the 286 and later do not wait.
TEST(PrefetchQueue, OnlyTheByteBusClassesWait) {
    const std::vector<uint8_t> setup = {0xFA, 0xEB, 0x00};
    const std::vector<uint8_t> nops = {0x90, 0x90, 0x90, 0x90, 0x90};
    EXPECT_EQ(clocks_of(CpuClass::I80188, false, setup, nops), 5u * (3 + 4));
    EXPECT_EQ(clocks_of(CpuClass::I80188, true, setup, nops), 5u * 3);
    EXPECT_EQ(clocks_of(CpuClass::I286, false, setup, nops), 5u * 3);
    EXPECT_EQ(clocks_of(CpuClass::I386, false, setup, nops), 5u * 3);
    EXPECT_EQ(clocks_of(CpuClass::I486, false, setup, nops), 5u * 1);
}

}  // namespace
