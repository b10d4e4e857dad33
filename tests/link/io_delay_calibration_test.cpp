// The start-up calibration of the mode-1 delay slots: the thresholds on a
// timer whose readings the test scripts, and the level that machines of
// different speed measure on the simulated PIT.
#include <gtest/gtest.h>

#include <deque>

#include "link/adaptor_link.h"
#include "link_fixture.h"
#include "platform/pc.h"
#include "sim/port_device.h"

namespace {

using namespace link_test;

constexpr uint16_t kPitCounter0 = 0x40;
constexpr uint16_t kPitControl = 0x43;

// Stands in for the 8254 on ports 40h-43h: each latch command of counter 0
// freezes the next scripted count, read back low byte first.
class ScriptedPit : public sim::PortDevice {
public:
    uint8_t read_port(uint16_t port) override {
        if (port != kPitCounter0) return 0xFF;
        const uint8_t byte = high_next_ ? high_byte(latched_) : low_byte(latched_);
        high_next_ = !high_next_;
        return byte;
    }
    void write_port(uint16_t port, uint8_t value) override {
        if (port == kPitControl && value == 0x00 && !counts.empty()) {
            latched_ = counts.front();
            counts.pop_front();
            high_next_ = false;
        }
    }
    std::deque<uint16_t> counts;

private:
    uint16_t latched_ = 0;
    bool high_next_ = false;
};

class ScriptedCalibrationTest : public ::testing::Test {
protected:
    void SetUp() override { bench.machine().ports().attach(kPitCounter0, 4, &pit); }
    void TearDown() override { bench.machine().ports().detach(&pit); }

    IoDelayLevel::Value calibrate_with(uint16_t t0, uint16_t t1) {
        pit.counts = {t0, t1};
        calibrate_io_delay();
        return adaptor_link.io_delay;
    }

    ScriptedPit pit;
    LinkBench bench{preset("default")};
};

TEST_F(ScriptedCalibrationTest, LevelsChangeAtTheirThresholds) {
    struct Case {
        uint16_t t0;
        uint16_t t1;
        IoDelayLevel::Value level;
    };
    const Case cases[] = {
        {1000, 1000, IoDelayLevel::Long},
        {1000, 972, IoDelayLevel::Long},
        {1000, 971, IoDelayLevel::Medium},
        {1000, 964, IoDelayLevel::Medium},
        {1000, 963, IoDelayLevel::Short},
        {0x0120, 0x0010, IoDelayLevel::Short},
        // The counter reloaded between the readings: t1 above t0, the
        // difference modulo 65536 is large.
        {0x0005, 0x03E8, IoDelayLevel::Short},
        // A reload from the full count of 65536 keeps the difference exact:
        // 20 steps.
        {0x000A, 0xFFF6, IoDelayLevel::Long},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.t0 << " " << c.t1);
        EXPECT_EQ(calibrate_with(c.t0, c.t1), c.level);
    }
}

TEST_F(ScriptedCalibrationTest, LatchesChannel0AroundFourDelayReadsWithInterruptsLeftAlone) {
    interrupts_on();
    bench.start_trace();
    calibrate_with(2000, 1990);
    const std::vector<PortAccess> expected{
        out(kPitControl, 0x00), in(kPitCounter0), in(kPitCounter0), in(kDelayPort),
        in(kDelayPort),         in(kDelayPort),   in(kDelayPort),   out(kPitControl, 0x00),
        in(kPitCounter0),       in(kPitCounter0),
    };
    EXPECT_TRUE(same_sequence(bench.trace(), expected));
    for (const PortAccess& access : bench.trace()) EXPECT_TRUE(access.interrupts_on);

    interrupts_off();
    bench.start_trace();
    calibrate_with(2000, 1990);
    for (const PortAccess& access : bench.trace()) EXPECT_FALSE(access.interrupts_on);
    EXPECT_EQ(save_interrupts(), 0);
    interrupts_on();
}

TEST_F(ScriptedCalibrationTest, ReadPitCounterJoinsHighAndLowBytes) {
    pit.counts = {0xA55A};
    EXPECT_EQ(read_pit_counter(), 0xA55A);
}

TEST_F(ScriptedCalibrationTest, CalibrationStartsTheLinkRecordAfresh) {
    adaptor_link.unit_base = 0x278;
    adaptor_link.unit_answered = 1;
    adaptor_link.read_pattern = 0x26;
    adaptor_link.station_address[0] = 0x55;
    select_link_mode(LinkMode::Mode2);
    calibrate_with(1000, 990);
    EXPECT_EQ(adaptor_link.unit_base, 0);
    EXPECT_EQ(adaptor_link.unit_answered, 0);
    EXPECT_EQ(adaptor_link.mode, LinkMode::Mode1);
    EXPECT_EQ(adaptor_link.write_operation, &write_register_mode1);
    EXPECT_EQ(adaptor_link.read_operation, &read_register_mode1);
    EXPECT_EQ(adaptor_link.read_pattern, 0x06);
    EXPECT_EQ(adaptor_link.station_address[0], 0x00);
    EXPECT_EQ(adaptor_link.io_delay, IoDelayLevel::Long);
}

// The real timer, in the mode the BIOS left it (square wave, counting down
// by two): four delay reads and the readings around them are bus cycles, so
// the machine's I/O cycle decides the level.
sim::MachineConfig with_io_cycle(const char* name, uint32_t bus_access_ps) {
    sim::MachineConfig config = preset(name);
    config.pc.bus_access_ps = bus_access_ps;
    return config;
}

sim::MachineConfig fast_486() {
    sim::MachineConfig config = preset("default");
    config.pc.cpu = sim::CpuClass::I486;
    config.pc.mhz = 66;
    return config;
}

struct MachineLevel {
    const char* name;
    sim::MachineConfig config;
    IoDelayLevel::Value level;
};

void expect_levels(const std::vector<MachineLevel>& cases) {
    for (const MachineLevel& c : cases) {
        SCOPED_TRACE(c.name);
        LinkBench bench(c.config);
        // Several runs: the first reading may fall anywhere in a counter step.
        for (int run = 0; run < 4; ++run) {
            calibrate_io_delay();
            EXPECT_EQ(adaptor_link.io_delay, c.level);
        }
    }
}

TEST(CalibrationOnTheSimulatedTimer, TheLengthOfAnIoCycleDecidesTheLevel) {
    expect_levels({
        {"1.0 us cycles", with_io_cycle("default", 1000000), IoDelayLevel::Long},
        {"1.9 us cycles", with_io_cycle("default", 1900000), IoDelayLevel::Medium},
        {"3.0 us cycles", with_io_cycle("default", 3000000), IoDelayLevel::Short},
    });
}

// On a PC/XT the 8088's IN and OUT instructions stretch each access well
// beyond its bus cycle: the measurement reads slow and the slots stay empty.
// From the 386 on the bus cycle dominates and the Long slots are needed.
TEST(CalibrationOnTheSimulatedTimer, MachinesOfDifferentSpeedGetTheirLevels) {
    expect_levels({
        {"xt", preset("xt"), IoDelayLevel::Short},
        {"default", preset("default"), IoDelayLevel::Long},
        {"fast 486", fast_486(), IoDelayLevel::Long},
    });
}

}  // namespace
