// The interpreter's busy-wait skip: a loop that only reads the BIOS tick
// count until it moves has the clock jump to the next tick, so it runs a
// few passes a tick instead of thousands; a loop that counts in a register
// or reads a port between its reads runs pass by pass. Either way the
// program sees the same ticks go by.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "x86/processor_runner.h"

namespace {

constexpr uint16_t kTicks = 4;
// About 55 ms a tick: four ticks take more than three tick periods.
constexpr uint64_t kThreeTicksPs = 3ull * 54925000000ull;

// mov ax,40h / mov es,ax / mov cx,kTicks / next: mov bx,es:[6Ch] /
// wait: <body> / loop next; `body` reads es:[6Ch] into AX, compares it with
// BX and jumps back to `wait` while equal.
std::vector<uint8_t> tick_wait(const std::vector<uint8_t>& body) {
    std::vector<uint8_t> code = {0xB8, 0x40, 0x00, 0x8E, 0xC0, 0xB9, kTicks,
                                 0x00, 0x26, 0x8B, 0x1E, 0x6C, 0x00};
    code.insert(code.end(), body.begin(), body.end());
    const int8_t back = static_cast<int8_t>(-(static_cast<int>(code.size()) + 2 - 8));
    code.push_back(0xE2);  // loop next
    code.push_back(static_cast<uint8_t>(back));
    return code;
}

struct WaitCase {
    const char* name;
    std::vector<uint8_t> body;
    bool skipped;
};

class TickWait : public ::testing::TestWithParam<WaitCase> {};

TEST_P(TickWait, SkipsOnlyALoopThatChangesNothing) {
    const WaitCase& c = GetParam();
    const x86_test::Run run = x86_test::run_code(tick_wait(c.body));
    ASSERT_EQ(run.stop, sim::x86::StopReason::ProcessEnded) << run.cpu->fault().cause;
    EXPECT_GE(run.pc->machine.tick_count(), kTicks);
    EXPECT_GT(run.pc->machine.now_ps(), kThreeTicksPs);
    if (c.skipped) {
        EXPECT_LT(run.cpu->instructions(), 200u);
    } else {
        EXPECT_GT(run.cpu->instructions(), 10000u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Loops, TickWait,
    ::testing::Values(
        // wait: mov ax,es:[6Ch] / cmp ax,bx / je wait
        WaitCase{"OnlyTheRead", {0x26, 0xA1, 0x6C, 0x00, 0x39, 0xD8, 0x74, 0xF8}, true},
        // wait: mov ax,es:[6Ch] / inc dx / cmp ax,bx / je wait: DX counts passes
        WaitCase{
            "CountingInARegister", {0x26, 0xA1, 0x6C, 0x00, 0x42, 0x39, 0xD8, 0x74, 0xF7}, false},
        // wait: in al,61h / mov ax,es:[6Ch] / cmp ax,bx / je wait
        WaitCase{
            "ReadingAPort", {0xE4, 0x61, 0x26, 0xA1, 0x6C, 0x00, 0x39, 0xD8, 0x74, 0xF6}, false}),
    [](const ::testing::TestParamInfo<WaitCase>& info) { return info.param.name; });

}  // namespace
