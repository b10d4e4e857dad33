// A headless run whose system reads no key for minutes of virtual time ends
// with status 4 and a line naming what the system was polling; waiting in
// a key script, or a slow machine's long test, is not a stall.
#include "host/poll_watchdog.h"

#include <gtest/gtest.h>

#include <string>

#include "host/run.h"
#include "platform/pc.h"

namespace host {
namespace {

// Systems that never read a key: one waits for a status bit that never
// comes, one only counts, one polls and then keeps asking for keys.
[[noreturn]] void poll_display_status(int, const char* const*) {
    for (;;) {
        for (int i = 0; i < 20000; ++i) inb(0x3DA);
        nop_loop(0);  // 65536 passes: the stretch grows fast in virtual time
    }
}

[[noreturn]] void count_only(int, const char* const*) {
    for (;;) nop_loop(0);
}

HostOptions headless(const std::string& machine, const std::string& keys) {
    HostOptions options;
    options.machine = machine;
    options.keys = keys;
    options.snap_dir = "/tmp";
    return options;
}

TEST(PollWatchdog, ASystemThatReadsNoKeyForMinutesEndsTheRunNamingWhatItPolled) {
    const RunOutcome polling = run_host(headless("default", "Esc"), poll_display_status);
    EXPECT_EQ(polling.exit_status, 4);
    ASSERT_EQ(polling.messages.size(), 1u);
    const std::string start =
        "korvedia: the simulated machine stalled: 5 minutes of virtual time without a key read; "
        "the utility was polling port 03DAh (";
    EXPECT_EQ(polling.messages[0].rfind(start, 0), 0u) << polling.messages[0];

    const RunOutcome counting = run_host(headless("default", "Esc"), count_only);
    EXPECT_EQ(counting.exit_status, 4);
    ASSERT_EQ(counting.messages.size(), 1u);
    EXPECT_EQ(counting.messages[0],
              "korvedia: the simulated machine stalled: 5 minutes of virtual time without a key "
              "read; the utility read no port meanwhile (it computed or polled memory)");
}

TEST(PollWatchdog, TheLimitGrowsForProcessorsSlowerThanThePcXt) {
    sim::PcConfig pc;
    pc.cpu = sim::CpuClass::I8088;
    pc.mhz = 33;
    pc.khz = 0;
    EXPECT_EQ(stall_limit_ps(pc), kStallLimitPs);
    pc.khz = 4770;
    EXPECT_EQ(stall_limit_ps(pc), kStallLimitPs);
    pc.khz = 1000;
    EXPECT_EQ(stall_limit_ps(pc), 5 * kStallLimitPs);
}

// An hour of waiting in the script (the system asks for keys meanwhile),
// then the utility ends normally.
TEST(PollWatchdog, WaitingInTheScriptIsNoStall) {
    const RunOutcome outcome = run_host(headless("xt", "wait:65535 Esc"));
    EXPECT_EQ(outcome.exit_status, 1);
    EXPECT_TRUE(outcome.messages.empty()) << outcome.messages[0];
}

}  // namespace
}  // namespace host
