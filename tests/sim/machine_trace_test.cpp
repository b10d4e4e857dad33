// What the machine reports to its tracer besides port accesses: each
// software interrupt going in and coming out, each change the program makes
// to the interrupt flag, and each vector DOS reads for the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/firmware/bios_keyboard.h"
#include "sim/firmware/firmware.h"
#include "sim/firmware/firmware_gate.h"
#include "sim/machine.h"
#include "sim/simulated_pc.h"

namespace {

using sim::CpuRegisters;
using sim::FarPointer;
using sim::Machine;
using sim::MachineConfig;

// Every event as one short text, in order.
class EventLog : public sim::PortTracer {
public:
    void on_port_access(uint64_t, bool is_output, uint16_t port, uint8_t value) override {
        add((is_output ? "out " : "in ") + hex(port, 4) + " " + hex(value, 2));
    }
    void on_interrupt_call(uint64_t, uint8_t number, const CpuRegisters& regs) override {
        add("int " + hex(number, 2) + " AX=" + hex(regs.ax, 4));
    }
    void on_interrupt_return(uint64_t, uint8_t number, const CpuRegisters& regs) override {
        add("iret " + hex(number, 2) + " AX=" + hex(regs.ax, 4) + " ES=" + hex(regs.es, 4) +
            " BX=" + hex(regs.bx, 4));
    }
    void on_interrupt_flag(uint64_t, bool enabled) override { add(enabled ? "sti" : "cli"); }
    void on_vector_read(uint64_t, uint8_t number, FarPointer handler) override {
        add("vec " + hex(number, 2) + " " + hex(handler.segment, 4) + ":" + hex(handler.offset, 4));
    }
    std::vector<std::string> events;

private:
    static std::string hex(unsigned value, int digits) {
        char text[8];
        std::snprintf(text, sizeof text, "%0*X", digits, value);
        return text;
    }
    void add(const std::string& event) { events.push_back(event); }
};

TEST(MachineTrace, CallsFlagChangesAndVectorReadsInTheirPlace) {
    sim::SimulatedPc pc{MachineConfig{}};
    Machine& m = pc.machine;
    m.set_vector(0x69, 0x1234, 0x0010);
    EventLog log;
    m.set_port_tracer(&log);

    m.interrupt_flag().off();
    m.interrupt_flag().off();  // no change: nothing to report
    m.in(0x80);
    m.interrupt_flag().on();
    m.interrupt_flag().on();
    CpuRegisters get_vector;
    get_vector.ax = 0x3569;
    ASSERT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x21, get_vector));
    CpuRegisters status;
    status.ax = 0x0200;  // printer status: the BIOS reads LPT1's status register
    ASSERT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x17, status));
    m.set_port_tracer(nullptr);

    // A bare board has no port at 0378h: the status reads the floating bus.
    const std::vector<std::string> expected = {
        "cli",
        "in 0080 FF",
        "sti",
        "int 21 AX=3569",
        "vec 69 1234:0010",
        "iret 21 AX=3569 ES=1234 BX=0010",
        "int 17 AX=0200",
        "in 0379 FF",
        "iret 17 AX=B000 ES=0000 BX=0000",
    };
    EXPECT_EQ(log.events, expected);
}

// The BIOS waits for a key with interrupts on and gives the caller its flag
// back: neither is the program's change.
TEST(MachineTrace, TheBiosKeyWaitIsNotAFlagChangeOfTheProgram) {
    sim::SimulatedPc pc{MachineConfig{}};
    Machine& m = pc.machine;
    struct TypeOne : sim::KeyFeeder {
        void on_key_poll(Machine& machine, bool) override { sim::type_key(machine, {0x1C, 0x0D}); }
    } feeder;
    m.set_key_feeder(&feeder);
    EventLog log;
    m.interrupt_flag().off();
    m.set_port_tracer(&log);
    CpuRegisters read_key;
    read_key.ax = 0x1000;
    ASSERT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x16, read_key));
    m.set_port_tracer(nullptr);
    m.set_key_feeder(nullptr);
    EXPECT_FALSE(m.interrupt_flag().enabled());
    const std::vector<std::string> expected = {"int 16 AX=1000", "iret 16 AX=1C0D ES=0000 BX=0000"};
    EXPECT_EQ(log.events, expected);
}

}  // namespace
