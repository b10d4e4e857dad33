// The I/O port space: dispatch to devices, the bus cycle each access costs,
// the tracer, and robustness against random register traffic.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "sim/firmware/bios_keyboard.h"
#include "sim/firmware/firmware.h"
#include "sim/firmware/firmware_gate.h"
#include "sim/simulated_pc.h"
#include "sim_fixture.h"

namespace {

using sim::Machine;
using sim::MachineConfig;

// One latch serves every port the device holds, and a read adds the low two bits of the port
// number. The value therefore tells both what was written and which port was read: latch 40h reads
// as 42h at 37Ah.
class LatchDevice : public sim::PortDevice {
public:
    uint8_t read_port(uint16_t port) override {
        return static_cast<uint8_t>(latch + (port & 0x03));
    }
    void write_port(uint16_t, uint8_t value) override { latch = value; }
    uint8_t latch = 0;
};

class Recorder : public sim::PortTracer {
public:
    struct Access {
        uint64_t time_ps;
        bool is_output;
        uint16_t port;
        uint8_t value;
    };
    void on_port_access(uint64_t time_ps, bool is_output, uint16_t port, uint8_t value) override {
        accesses.push_back(Access{time_ps, is_output, port, value});
    }
    std::vector<Access> accesses;
};

TEST(PortSpace, UnclaimedPortsReadFFAndIgnoreWrites) {
    sim::SimulatedPc pc{MachineConfig{}};
    Machine& m = pc.machine;
    for (uint16_t port : {0x000, 0x300, 0x3FF, 0x8000, 0xFFFF}) {
        m.out(port, 0x12);
        EXPECT_EQ(m.in(port), 0xFF) << std::hex << port;
    }
}

TEST(PortSpace, DevicesClaimRangesAndGiveThemBack) {
    sim::SimulatedPc pc{MachineConfig{}};
    Machine& m = pc.machine;
    LatchDevice first;
    LatchDevice second;
    m.ports().attach(0x378, 3, &first);
    m.out(0x378, 0x40);
    EXPECT_EQ(m.in(0x378), 0x40);
    EXPECT_EQ(m.in(0x37A), 0x42);
    EXPECT_EQ(m.in(0x37B), 0xFF);
    m.ports().attach(0x37A, 1, &second);  // a later claim takes the port over
    EXPECT_EQ(m.in(0x37A), 0x02);
    m.ports().detach(&first);
    EXPECT_EQ(m.in(0x378), 0xFF);
    EXPECT_EQ(m.in(0x37A), 0x02) << "the other device keeps its port";

    // Two claims of one device, one of them cut at the end of the port
    // space, are both given back by one detach.
    m.ports().attach(0x2F8, 2, &first);
    m.ports().attach(0xFFFE, 4, &first);
    EXPECT_EQ(m.in(0x2F9), 0x41);
    EXPECT_EQ(m.in(0xFFFF), 0x43);
    m.ports().detach(&first);
    for (uint16_t port : {0x2F8, 0x2F9, 0xFFFE, 0xFFFF}) {
        EXPECT_EQ(m.in(port), 0xFF) << std::hex << port;
    }
    EXPECT_EQ(m.in(0x37A), 0x02);
}

TEST(PortSpace, EveryAccessCostsABusCycleAndItsInstruction) {
    MachineConfig config;
    config.pc.bus_access_ps = 1250000;
    sim::SimulatedPc pc{config};
    Machine& m = pc.machine;
    const uint64_t start = m.now_ps();
    for (int i = 0; i < 10; ++i) {
        m.in(0x61);
        m.out(0x80, 0);
    }
    // The bus cycle and the 386's four clocks of the IN or OUT at 33 MHz.
    EXPECT_EQ(m.port_access_ps(), 1250000ULL + 121212ULL);
    EXPECT_EQ(m.now_ps() - start, 20 * m.port_access_ps());
}

TEST(PortSpace, TracerSeesEveryAccessInOrderWithItsTime) {
    sim::SimulatedPc pc{MachineConfig{}};
    Machine& m = pc.machine;
    Recorder recorder;
    m.set_port_tracer(&recorder);
    m.out(0x43, 0x00);
    const uint8_t low = m.in(0x40);
    m.in(0x3DA);
    m.set_port_tracer(nullptr);
    m.in(0x61);
    ASSERT_EQ(recorder.accesses.size(), 3u);
    EXPECT_TRUE(recorder.accesses[0].is_output);
    EXPECT_EQ(recorder.accesses[0].port, 0x43);
    EXPECT_FALSE(recorder.accesses[1].is_output);
    EXPECT_EQ(recorder.accesses[1].value, low);
    EXPECT_EQ(recorder.accesses[2].time_ps - recorder.accesses[1].time_ps, m.port_access_ps());
}

TEST(PortSpace, RandomRegisterTrafficDoesNotBreakTheMachine) {
    sim::SimulatedPc pc{MachineConfig{}};
    Machine& m = pc.machine;
    LatchDevice device;
    m.ports().attach(0x300, 0x20, &device);
    std::mt19937 random(4200);
    for (int i = 0; i < 200000; ++i) {
        const uint16_t port = static_cast<uint16_t>(random() % 0x400);
        if (random() % 2 == 0) {
            m.out(port, static_cast<uint8_t>(random()));
        } else {
            m.in(port);
        }
        if (i % 1000 == 0) m.spend_cycles(random() % 100000);
    }
    // Random calls of the video and keyboard services, including garbage
    // rectangles, pages and scribbled keyboard ring pointers.
    for (int i = 0; i < 2000; ++i) {
        sim::CpuRegisters regs;
        regs.ax = static_cast<uint16_t>(random());
        regs.bx = static_cast<uint16_t>(random());
        regs.cx = static_cast<uint16_t>(random());
        regs.dx = static_cast<uint16_t>(random());
        const uint8_t functions[] = {0x01, 0x02, 0x03, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0E, 0x0F};
        regs.ax = static_cast<uint16_t>((functions[random() % 10] << 8) | (regs.ax & 0xFF));
        sim::FirmwareGate(m, pc.dos).interrupt(0x10, regs);
        if (i % 100 == 0) m.memory()[0x41A + random() % 4] = static_cast<uint8_t>(random());
        sim::type_key(
            m, sim::KeyStroke{static_cast<uint8_t>(random()), static_cast<uint8_t>(random())});
        sim::CpuRegisters check;
        check.ax = 0x0100;
        sim::FirmwareGate(m, pc.dos).interrupt(0x16, check);
    }
    // Put the timer back as the BIOS has it; the tick runs again.
    m.interrupt_flag().on();
    m.out(0x43, 0x36);
    m.out(0x40, 0);
    m.out(0x40, 0);
    const uint32_t before = m.tick_count();
    m.spend_cycles(33ULL * 1000 * 200);
    EXPECT_GE(m.tick_count() - before, 3u);
    m.ports().detach(&device);
}

}  // namespace
