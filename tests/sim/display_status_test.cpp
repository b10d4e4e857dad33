// The display status register: retrace bits follow the beam on the virtual
// clock, read one bus cycle (1 us) at a time as the console polls them.
#include <gtest/gtest.h>

#include <algorithm>

#include "sim/firmware/firmware.h"
#include "sim_fixture.h"

namespace {

using sim::Machine;
using sim::MachineConfig;

constexpr uint8_t kRetrace = 0x01;
constexpr uint8_t kVertical = 0x08;

struct Edges {
    uint64_t first_rise_ps = 0;
    uint64_t last_rise_ps = 0;
    int rises = 0;
};

// Polls the port for `duration_ps` and counts rising edges of `bit`; returns
// the share of reads that saw it high.
double poll(Machine& m, uint16_t port, uint8_t bit, uint64_t duration_ps, Edges& edges) {
    int high = 0;
    int reads = 0;
    bool last = (m.in(port)&bit) != 0;
    const uint64_t start = m.now_ps();
    while (m.now_ps() - start < duration_ps) {
        ++reads;
        const uint64_t at = m.now_ps();
        const uint8_t status = m.in(port);
        const bool now = (status & bit) != 0;
        if ((status & kVertical) != 0) {
            EXPECT_TRUE(status & kRetrace) << "retrace bit set all through vertical retrace";
        }
        if (now && !last) {
            if (edges.rises == 0) edges.first_rise_ps = at;
            edges.last_rise_ps = at;
            ++edges.rises;
        }
        high += now ? 1 : 0;
        last = now;
    }
    return static_cast<double>(high) / reads;
}

TEST(DisplayStatus, VerticalRetraceComesSixtyTimesASecond) {
    Machine m{MachineConfig{}};
    sim::install_firmware(m);
    Edges edges;
    const double high = poll(m, 0x3DA, kVertical, 100000000000ULL, edges);  // 100 ms
    EXPECT_EQ(edges.rises, 6);
    const double period_ms = (edges.last_rise_ps - edges.first_rise_ps) / 5.0 / 1e9;
    EXPECT_NEAR(period_ms, 16.65, 0.01);
    // 16 of 262 lines.
    EXPECT_NEAR(high, 16.0 / 262.0, 0.002);
}

TEST(DisplayStatus, HorizontalRetraceIsTheLastFifthOfEachLine) {
    Machine m{MachineConfig{}};
    sim::install_firmware(m);
    Edges edges;
    // 10 ms: within the active lines of the first frame.
    const double high = poll(m, 0x3DA, kRetrace, 10000000000ULL, edges);
    // 15.734 kHz lines: 157 in 10 ms.
    EXPECT_NEAR(edges.rises, 157, 1);
    EXPECT_NEAR((edges.last_rise_ps - edges.first_rise_ps) / (edges.rises - 1.0) / 1e6, 63.556,
                0.01);
    EXPECT_NEAR(high, 0.2, 0.01);
}

TEST(DisplayStatus, MonochromeAdapterAnswersAt3BAh) {
    MachineConfig config;
    config.pc.video = sim::VideoKind::Mono;
    Machine m{config};
    sim::install_firmware(m);
    Edges edges;
    poll(m, 0x3BA, kRetrace, 1000000000ULL, edges);  // 1 ms
    EXPECT_GE(edges.rises, 15);
    // Nothing answers at the colour adapter's port.
    EXPECT_EQ(m.in(0x3DA), 0xFF);
}

TEST(DisplayStatus, SynchronisedCellWriteWaitsAtMostALineOutsideVerticalRetrace) {
    Machine m{MachineConfig{}};
    sim::install_firmware(m);
    uint64_t longest_ps = 0;
    for (int cell = 0; cell < 200; ++cell) {
        const uint64_t start = m.now_ps();
        while ((m.in(0x3DA) & kRetrace) != 0) {
        }
        m.interrupt_flag().off();
        while ((m.in(0x3DA) & kRetrace) == 0) {
        }
        m.write_word(0xB800, static_cast<uint16_t>(cell * 2), 0x1741);
        m.interrupt_flag().on();
        longest_ps = std::max(longest_ps, m.now_ps() - start);
    }
    // 200 cells in the 246 active lines of the first frame: one line each.
    EXPECT_LE(longest_ps, 63556000u + 2000000u);
    EXPECT_GE(m.now_ps(), 199 * 63556000ull);
    EXPECT_EQ(m.memory()[0xB8000 + 2 * 199], 0x41);
}

// The register keeps the value it worked out for as long as the beam stays
// in one stretch; every read must still give exactly the beam's status at
// its moment: one picosecond before each edge, at it and just after, for
// two frames, and then at uneven steps from a picosecond to a whole line.
TEST(DisplayStatus, EveryReadGivesTheBeamStatusOfItsMoment) {
    sim::VirtualClock clock;
    sim::CrtController crtc(clock, 0x3D4);
    const auto read_at = [&](uint64_t at_ps) {
        clock.advance_to_ps(at_ps);
        ASSERT_EQ(crtc.read_port(0x3DA), sim::display_status_at(at_ps)) << "at " << at_ps;
    };
    int edges = 0;
    for (uint64_t edge = sim::display_status_holds_until(0); edge < 2 * sim::kFramePs;
         edge = sim::display_status_holds_until(edge)) {
        read_at(edge - 1);
        read_at(edge);
        read_at(edge + 1);
        ++edges;
    }
    // Two edges in each of the 246 active lines, one in each vertical retrace.
    EXPECT_EQ(edges, 2 * (2 * 246 + 1) - 1);
    const uint64_t steps_ps[] = {1, 999, 1000000, 12711200, 50844800, 63555999, 63556000, 7};
    size_t next = 0;
    while (clock.now_ps() < 4 * sim::kFramePs) {
        read_at(clock.now_ps() + steps_ps[next]);
        next = (next + 1) % (sizeof steps_ps / sizeof steps_ps[0]);
    }
}

// The end of each stretch is the first moment with another status.
TEST(DisplayStatus, StatusHoldsExactlyToTheNextEdgeOfTheBeam) {
    const uint64_t line = sim::kScanLinePs;
    const uint64_t retrace = line - sim::kHorizontalRetracePs;  // in a line
    const uint64_t vertical = (sim::kLinesPerFrame - sim::kVerticalRetraceLines) * line;
    struct Case {
        uint64_t at_ps;
        uint64_t until_ps;
    };
    const Case cases[] = {
        {0, retrace},
        {retrace - 1, retrace},
        {retrace, line},
        {line - 1, line},
        {5 * line + 3, 5 * line + retrace},
        {vertical - line + retrace, vertical},
        {vertical, sim::kFramePs},
        {sim::kFramePs - 1, sim::kFramePs},
        {sim::kFramePs, sim::kFramePs + retrace},
        {1000 * sim::kFramePs + vertical + 17, 1001 * sim::kFramePs},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sim::display_status_holds_until(c.at_ps), c.until_ps) << "at " << c.at_ps;
        EXPECT_EQ(sim::display_status_at(c.until_ps - 1), sim::display_status_at(c.at_ps));
        EXPECT_NE(sim::display_status_at(c.until_ps), sim::display_status_at(c.at_ps));
    }
}

TEST(DisplayStatus, CrtcRegistersReadBackThroughIndexAndData) {
    Machine m{MachineConfig{}};
    sim::install_firmware(m);
    m.out(0x3D4, 0x0E);
    m.out(0x3D5, 0x01);
    m.out(0x3D4, 0x0F);
    m.out(0x3D5, 0x40);
    m.out(0x3D4, 0x0E);
    EXPECT_EQ(m.in(0x3D5), 0x01);
    EXPECT_EQ(m.crtc().crtc_register(0x0F), 0x40);
}

}  // namespace
