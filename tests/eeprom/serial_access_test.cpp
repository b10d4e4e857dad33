// The five EEPROM instructions at the level of port writes: the exact
// register values and their order, the short delay after each bit sent, the
// rest state and the interrupt flag after each instruction, and the write
// wait with its floor on PIT channel 0.
#include <gtest/gtest.h>

#include <vector>

#include "eeprom/serial_eeprom.h"
#include "eeprom_fixture.h"
#include "sim/firmware/firmware.h"
#include "sim/firmware/firmware_gate.h"
#include "sim/simulated_pc.h"

namespace {

using namespace eeprom_test;

// A port at 378h-37Ah that answers status reads with one fixed value and
// remembers the last data and control values written.
class FixedStatusPort : public sim::PortDevice {
public:
    uint8_t read_port(uint16_t port) override {
        if (port == kStatusPort) return status;
        if (port == kControlPort) return control;
        return data;
    }
    void write_port(uint16_t port, uint8_t value) override {
        if (port == kLpt1) data = value;
        if (port == kControlPort) control = value;
    }
    uint8_t status = 0x7F;
    uint8_t data = 0xAA;
    uint8_t control = 0xCC;
};

// A bare machine with that port, the system attached, the link on LPT1.
class SerialAccess : public ::testing::Test {
protected:
    SerialAccess() : pc_(sim::MachineConfig{}), recorder_(machine_) {
        machine_.ports().attach(kLpt1, 3, &port_);
        sim_pc::attach_machine(&pc_);
        use_lpt1();
        machine_.set_port_tracer(&recorder_);
    }
    ~SerialAccess() override {
        machine_.set_port_tracer(nullptr);
        sim_pc::attach_machine(nullptr);
    }

    std::vector<PortAccess>& trace() { return recorder_.accesses; }
    // Writes to one port, in order.
    std::vector<uint8_t> writes_to(uint16_t port) {
        std::vector<uint8_t> values;
        for (const PortAccess& a : trace()) {
            if (a.out && a.port == port) values.push_back(a.value);
        }
        return values;
    }

    sim::SimulatedPc pc_;
    sim::Machine& machine_ = pc_.machine;
    FixedStatusPort port_;
    TraceRecorder recorder_;
};

// Appends n writes of `value` to the control port.
void add_control(std::vector<PortAccess>& t, uint8_t value, int n) {
    for (int i = 0; i < n; ++i) t.push_back({0, true, kControlPort, value, false});
}
void add_clock(std::vector<PortAccess>& t, int phase_writes = 5) {
    add_control(t, 0x10, phase_writes);
    add_control(t, 0x11, phase_writes);
}
void add_data(std::vector<PortAccess>& t, uint8_t value) {
    t.push_back({0, true, kLpt1, value, false});
}
void add_in(std::vector<PortAccess>& t, uint16_t port) {
    t.push_back({0, false, port, 0, false});
}

bool same_accesses(const std::vector<PortAccess>& actual, const std::vector<PortAccess>& expected,
                   std::string& where) {
    for (size_t i = 0; i < std::max(actual.size(), expected.size()); ++i) {
        if (i >= actual.size() || i >= expected.size() || actual[i].out != expected[i].out ||
            actual[i].port != expected[i].port ||
            (actual[i].out && actual[i].value != expected[i].value)) {
            where = "access " + std::to_string(i) + " of " + std::to_string(actual.size()) +
                    " (expected " + std::to_string(expected.size()) + ")";
            return false;
        }
    }
    return true;
}

TEST_F(SerialAccess, ReadOfWordFiveAccessForAccess) {
    uint16_t value = 0x1234;
    eeprom_read_word(5, &value);

    std::vector<PortAccess> expected;
    add_clock(expected);  // the opening cycle, on whatever the data lines held
    for (uint8_t bit_value : {0x03, 0x03, 0x02, 0x02, 0x02, 0x02, 0x03, 0x02, 0x03}) {
        add_data(expected, bit_value);
        add_clock(expected);
    }
    add_data(expected, 0x02);  // the read phase
    for (int bit = 0; bit < 16; ++bit) {
        add_clock(expected, 3);
        add_in(expected, kStatusPort);
    }
    add_data(expected, 0x00);
    add_in(expected, kDelayPort);
    add_control(expected, 0x1A, 1);
    add_in(expected, kDelayPort);
    add_control(expected, 0x1B, 1);
    std::string where;
    EXPECT_TRUE(same_accesses(trace(), expected, where)) << where;
    EXPECT_EQ(value, 0x0000);  // status 7Fh: BUSY clear on every read
}

// Virtual time one port access takes on the attached machine: the bus cycle
// and the IN or OUT instruction.
uint64_t port_access_ps(sim::Machine& machine) {
    const uint64_t start = machine.now_ps();
    (void)inb(kDelayPort);
    return machine.now_ps() - start;
}

// Virtual time of the short delay, 80 passes of the NOP loop: JCXZ ahead of
// it, the last pass's LOOP not taken, as the machine's firmware costs it.
double short_delay_ps(sim::SimulatedPc& pc) {
    const sim::FirmwareGate gate(pc.machine, pc.dos);
    return static_cast<double>(gate.nop_loop_clocks(80)) * 1e9 /
           sim::cpu_clock_khz(pc.machine.config().pc);
}

// The short delay stands between each data write of a bit and its clock: on
// the trace a gap of exactly that length, and nowhere else.
TEST_F(SerialAccess, EveryBitSentWaitsOneShortDelayBeforeItsClock) {
    const uint64_t access_ps = port_access_ps(machine_);
    trace().clear();
    uint16_t value = 0;
    eeprom_read_word(5, &value);
    const double delay_ps = short_delay_ps(pc_);
    int data_writes = 0;
    for (size_t i = 0; i + 1 < trace().size(); ++i) {
        const uint64_t gap = trace()[i + 1].time_ps - trace()[i].time_ps;
        const bool bit_write = trace()[i].out && trace()[i].port == kLpt1 && data_writes++ < 9;
        if (bit_write) {
            EXPECT_NEAR(static_cast<double>(gap), access_ps + delay_ps, 1000.0)
                << "after access " << i;
        } else {
            EXPECT_EQ(gap, access_ps) << "after access " << i;
        }
    }
    EXPECT_EQ(data_writes, 11);
}

TEST_F(SerialAccess, OnlySixLowAddressBitsAreSent) {
    for (uint16_t address : {uint16_t{64 + 5}, uint16_t{0xFFC5}}) {
        trace().clear();
        uint16_t value = 0;
        eeprom_read_word(address, &value);
        const std::vector<uint8_t> data = writes_to(kLpt1);
        EXPECT_EQ(data, (std::vector<uint8_t>{0x03, 0x03, 0x02, 0x02, 0x02, 0x02, 0x03, 0x02, 0x03,
                                              0x02, 0x00}))
            << address;
    }
}

TEST_F(SerialAccess, ReadValueIsBuiltFromStatusBitSevenOnly) {
    struct Case {
        uint8_t status;
        uint16_t expected;
    };
    for (const Case c :
         {Case{0x80, 0xFFFF}, Case{0x7F, 0x0000}, Case{0xFF, 0xFFFF}, Case{0x00, 0x0000}}) {
        port_.status = c.status;
        uint16_t value = 0x5A5A;
        eeprom_read_word(0, &value);
        EXPECT_EQ(value, c.expected) << std::hex << int(c.status);
    }
}

// Each instruction's bits after the opening cycle, the data written before
// that cycle, and the ending: four control writes for all but READ.
TEST_F(SerialAccess, WriteAndTheThreeControlInstructionsBitForBit) {
    struct Case {
        const char* name;
        void (*run)();
        bool selects_first;
        std::vector<int> bits;
    };
    const std::vector<int> write_bits = {1, 0, 1, 1, 1, 0, 1, 0, 0,  // address 52
                                         1, 0, 1, 0, 0, 1, 0, 1, 1, 1, 0, 0, 0, 0, 1, 1};  // A5C3h
    const Case cases[] = {
        {"WRITE", [] { eeprom_write_word(52, 0xA5C3); }, false, write_bits},
        {"EWEN", eeprom_write_enable, true, {1, 0, 0, 1, 1, 1, 1, 1, 1}},
        {"EWDS", eeprom_write_disable, true, {1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"ERAL", eeprom_erase_all, true, {1, 0, 0, 1, 0, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        trace().clear();
        c.run();
        std::vector<PortAccess> expected;
        if (c.selects_first) add_data(expected, 0x02);
        add_clock(expected);
        for (int bit : c.bits) {
            add_data(expected, static_cast<uint8_t>(0x02 + bit));
            add_clock(expected);
        }
        add_data(expected, 0x00);
        add_in(expected, kDelayPort);
        add_control(expected, 0x1A, 2);
        add_in(expected, kDelayPort);
        add_control(expected, 0x1B, 2);
        std::string where;
        EXPECT_TRUE(same_accesses(trace(), expected, where)) << c.name << ": " << where;
    }
}

TEST_F(SerialAccess, RestStateAndInterruptFlagAfterEachInstruction) {
    struct Case {
        const char* name;
        void (*run)();
        int flag_after;  // 1 on, 0 off, -1 as it was
    };
    const Case cases[] = {
        {"READ",
         [] {
             uint16_t v;
             eeprom_read_word(3, &v);
         },
         1},
        {"WRITE", [] { eeprom_write_word(3, 0x1234); }, 0},
        {"EWEN", eeprom_write_enable, 0},
        {"EWDS", eeprom_write_disable, 1},
        {"ERAL", eeprom_erase_all, -1},
    };
    for (const Case& c : cases) {
        for (bool flag_before : {false, true}) {
            if (flag_before) {
                machine_.interrupt_flag().on();
            } else {
                machine_.interrupt_flag().off();
            }
            port_.data = 0x5A;
            trace().clear();
            c.run();
            const bool expected = c.flag_after < 0 ? flag_before : c.flag_after == 1;
            EXPECT_EQ(machine_.interrupt_flag().enabled(), expected)
                << c.name << " from " << flag_before;
            EXPECT_EQ(port_.data, 0x00) << c.name;
            EXPECT_EQ(port_.control, 0x1B) << c.name;
            // Interrupts are off from the first access on, except for ERAL,
            // which leaves the flag alone throughout.
            const bool off_inside = c.flag_after >= 0 || !flag_before;
            EXPECT_FALSE(trace().front().interrupts_on && off_inside) << c.name;
        }
    }
}

TEST_F(SerialAccess, ReadClearsTheCallersWordBeforeTheExchange) {
    // The word is watched through the first port access of the READ.
    struct Watch : sim::PortTracer {
        uint16_t* word = nullptr;
        int seen = -1;
        void on_port_access(uint64_t, bool, uint16_t, uint8_t) override {
            if (seen < 0) seen = *word;
        }
    } watch;
    uint16_t value = 0xBEEF;
    watch.word = &value;
    machine_.set_port_tracer(&watch);
    port_.status = 0x80;
    eeprom_read_word(1, &value);
    machine_.set_port_tracer(nullptr);
    EXPECT_EQ(watch.seen, 0);
    EXPECT_EQ(value, 0xFFFF);
}

TEST_F(SerialAccess, SelectPutsChipSelectWithDataZero) {
    eeprom_select();
    EXPECT_EQ(writes_to(kLpt1), std::vector<uint8_t>{0x02});
    EXPECT_TRUE(writes_to(kControlPort).empty());
}

// --- The write wait ------------------------------------------------------------

// Virtual time one write wait takes with interrupts disabled, on a machine
// of the given processor and clock.
uint64_t write_wait_ps(sim::CpuClass cpu, uint16_t mhz) {
    sim::MachineConfig config;
    config.pc.cpu = cpu;
    config.pc.mhz = mhz;
    sim::SimulatedPc pc(config);
    sim::Machine& machine = pc.machine;
    const sim_pc::AttachedMachine attached(&pc);
    machine.interrupt_flag().off();
    const uint64_t start = machine.now_ps();
    eeprom_write_wait();
    const uint64_t took = machine.now_ps() - start;
    EXPECT_FALSE(machine.interrupt_flag().enabled());
    return took;
}

constexpr uint64_t kMs = 1000000000ULL;

TEST(WriteWait, NeverShorterThanTheLongestProgrammingCycle) {
    struct Case {
        sim::CpuClass cpu;
        uint16_t mhz;
    };
    // A fast 486 runs the 500 short delays in under 5 ms; the floor holds it
    // to the 10 ms of the slowest 93C46 cycle, and not much longer.
    for (const Case c : {Case{sim::CpuClass::I486, 100}, Case{sim::CpuClass::I486, 66},
                         Case{sim::CpuClass::I486, 50}}) {
        const uint64_t took = write_wait_ps(c.cpu, c.mhz);
        EXPECT_GE(took, 10 * kMs) << c.mhz;
        EXPECT_LT(took, 10 * kMs + kMs / 10) << c.mhz;
    }
}

TEST(WriteWait, SlowProcessorsWaitTheLoopAlone) {
    // 500 short delays plus three port accesses for each of the 51 looks at
    // the counter; the floor adds nothing.
    struct Case {
        sim::CpuClass cpu;
        uint16_t mhz;
    };
    for (const Case c : {Case{sim::CpuClass::I486, 33}, Case{sim::CpuClass::I386, 33},
                         Case{sim::CpuClass::I286, 12}, Case{sim::CpuClass::I8088, 5}}) {
        sim::MachineConfig config;
        config.pc.cpu = c.cpu;
        config.pc.mhz = c.mhz;
        sim::SimulatedPc pc(config);
        sim::Machine& machine = pc.machine;
        double loop_ps = 0;
        double looks_ps = 0;
        {
            const sim_pc::AttachedMachine attached(&pc);
            loop_ps = 500 * short_delay_ps(pc);
            looks_ps = 51.0 * 3 * port_access_ps(machine);
        }
        ASSERT_GT(loop_ps, 10.0 * kMs);
        EXPECT_NEAR(static_cast<double>(write_wait_ps(c.cpu, c.mhz)), loop_ps + looks_ps, 1e4)
            << c.mhz;
    }
}

}  // namespace
