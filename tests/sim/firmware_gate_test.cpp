// The host build's service calls (platform/sim_pc) and the simulated
// processor's INT instructions reach the firmware through one gate: the
// same calls see the same hooks, the same trace and the same answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc.h"
#include "platform/sim_pc.h"
#include "sim/firmware/dos_program.h"
#include "sim/simulated_pc.h"
#include "sim/x86/processor.h"

namespace {

using sim::x86::StopReason;

// One call as the program issues it.
struct Call {
    uint8_t number;
    uint16_t ax;
    uint16_t bx;
    uint16_t cx;
    uint16_t dx;
};

// DOS itself (version), a function resident software answers in front of
// DOS, resident software behind a vector of its own, the BIOS (memory
// size), and last an interrupt whose vector nothing has set: a fault.
const std::vector<Call> kCalls = {
    {0x21, 0x3000, 0x0000, 0x0000, 0x0000}, {0x21, 0xEE01, 0x1111, 0x2222, 0x3333},
    {0x60, 0x0007, 0x0102, 0x0304, 0x0506}, {0x12, 0x0000, 0x4444, 0x5555, 0x6666},
    {0x61, 0x0000, 0x0000, 0x0001, 0x0080},
};
constexpr uint8_t kResidentInterrupt = 0x60;
constexpr uint8_t kHookedFunction = 0xEE;

// What a trace line holds that does not depend on the executor's own
// registers (SI, DI and the segments are the caller's) or its clocks.
struct Line {
    bool is_return;
    uint8_t number;
    uint16_t ax;
    uint16_t bx;
    uint16_t cx;
    uint16_t dx;
    bool carry;
    bool operator==(const Line& other) const {
        return is_return == other.is_return && number == other.number && ax == other.ax &&
               bx == other.bx && cx == other.cx && dx == other.dx && carry == other.carry;
    }
};

struct LineTracer : sim::PortTracer {
    std::vector<Line> lines;
    void on_port_access(uint64_t, bool, uint16_t, uint8_t) override {}
    void add(bool is_return, uint8_t number, const sim::CpuRegisters& r) {
        lines.push_back(Line{is_return, number, r.ax, r.bx, r.cx, r.dx, r.carry});
    }
    void on_interrupt_call(uint64_t, uint8_t number, const sim::CpuRegisters& r) override {
        add(false, number, r);
    }
    void on_interrupt_return(uint64_t, uint8_t number, const sim::CpuRegisters& r) override {
        add(true, number, r);
    }
};

// Resident software: notes every call it sees, answers one AH (BX and the
// carry set) and passes the others on.
struct ResidentHook : sim::InterruptHook {
    explicit ResidentHook(uint8_t answered) : answered_function(answered) {}
    uint8_t answered_function;
    std::vector<uint16_t> seen_ax;
    bool on_interrupt(sim::Machine&, uint8_t, sim::CpuRegisters& regs) override {
        seen_ax.push_back(regs.ax);
        if (sim::reg_high(regs.ax) != answered_function) return false;
        regs.bx = 0xBEEF;
        regs.carry = true;
        return true;
    }
};

// What one executor made of the calls.
struct Outcome {
    std::vector<Line> trace;
    std::vector<uint16_t> dos_hook_saw;
    std::vector<uint16_t> own_hook_saw;
    std::string fault;
};

// A PC with DOS hooked for one function and INT 60h led to resident code
// (an IRET) that a hook answers; `run` makes the calls on it.
template <typename Executor>
Outcome run_calls(Executor run) {
    sim::MachineConfig config;
    config.pc.cpu = sim::CpuClass::I386;
    config.adaptor.present = false;
    sim::SimulatedPc pc(config);
    const uint16_t resident = sim::allocate_resident_paragraphs(pc.dos, 1);
    pc.machine.memory()[sim::Machine::linear_address(resident, 0)] = 0xCF;  // IRET
    pc.machine.set_vector(kResidentInterrupt, resident, 0);
    ResidentHook dos_hook(kHookedFunction);
    ResidentHook own_hook(0x00);
    pc.machine.interrupt_table().hook(0x21, &dos_hook);
    pc.machine.interrupt_table().hook(kResidentInterrupt, &own_hook);
    LineTracer tracer;
    Outcome outcome;
    outcome.fault = run(pc, tracer);
    pc.machine.set_port_tracer(nullptr);
    pc.machine.interrupt_table().unhook(0x21, &dos_hook);
    pc.machine.interrupt_table().unhook(kResidentInterrupt, &own_hook);
    outcome.trace = tracer.lines;
    outcome.dos_hook_saw = dos_hook.seen_ax;
    outcome.own_hook_saw = own_hook.seen_ax;
    return outcome;
}

// The host build: each call through the PC layer's call_interrupt.
std::string through_the_pc_layer(sim::SimulatedPc& pc, LineTracer& tracer) {
    sim_pc::AttachedMachine attached(&pc);
    pc.machine.set_port_tracer(&tracer);
    for (const Call& call : kCalls) {
        Regs regs;
        regs.ax = call.ax;
        regs.bx = call.bx;
        regs.cx = call.cx;
        regs.dx = call.dx;
        try {
            call_interrupt(call.number, regs);
        } catch (const sim_pc::MachineFaulted& fault) {
            return fault.description;
        }
    }
    return "";
}

void put_word(std::vector<uint8_t>& code, uint8_t opcode, uint16_t value) {
    code.push_back(opcode);
    code.push_back(static_cast<uint8_t>(value & 0xFF));
    code.push_back(static_cast<uint8_t>(value >> 8));
}

// The simulated processor: MOV AX/BX/CX/DX, CLC, INT n for each call.
std::string through_the_processor(sim::SimulatedPc& pc, LineTracer& tracer) {
    std::vector<uint8_t> code;
    for (const Call& call : kCalls) {
        put_word(code, 0xB8, call.ax);
        put_word(code, 0xBB, call.bx);
        put_word(code, 0xB9, call.cx);
        put_word(code, 0xBA, call.dx);
        code.push_back(0xF8);  // CLC: the host build's calls start with the carry clear
        code.push_back(0xCD);
        code.push_back(call.number);
    }
    sim::x86::Processor cpu(pc.machine, pc.dos);
    std::string problem;
    if (!sim::load_com_program(pc.machine, pc.dos, code.data(), code.size(), "", "C:\\T.COM",
                               cpu.registers(), problem)) {
        return "not loaded: " + problem;
    }
    pc.machine.set_port_tracer(&tracer);
    if (cpu.run(10000) != StopReason::Fault) return "ran past the last call";
    return cpu.fault().cause;
}

TEST(FirmwareGate, BothExecutorsSeeTheSameHooksTraceAndAnswers) {
    const Outcome host = run_calls(through_the_pc_layer);
    const Outcome processor = run_calls(through_the_processor);

    // Every call is traced with its return, the fault's included.
    ASSERT_EQ(host.trace.size(), 2 * kCalls.size());
    for (size_t i = 0; i < kCalls.size(); ++i) {
        EXPECT_FALSE(host.trace[2 * i].is_return);
        EXPECT_EQ(host.trace[2 * i].number, kCalls[i].number);
        EXPECT_TRUE(host.trace[2 * i + 1].is_return);
        EXPECT_EQ(host.trace[2 * i + 1].number, kCalls[i].number);
    }
    EXPECT_EQ(sim::reg_low(host.trace[1].ax), 6) << "DOS answered its version";
    EXPECT_EQ(host.trace[3].bx, 0xBEEF) << "the hook answered in front of DOS";
    EXPECT_TRUE(host.trace[3].carry);
    EXPECT_EQ(host.trace[5].bx, 0xBEEF) << "the hook behind INT 60h answered";
    EXPECT_EQ(host.trace[7].ax, 640) << "the BIOS's memory size in KB";
    EXPECT_EQ(host.fault, "INT 61h through the empty vector 0000:0000");

    // Each hook sees each call of its interrupt once.
    EXPECT_EQ(host.dos_hook_saw, (std::vector<uint16_t>{0x3000, 0xEE01}));
    EXPECT_EQ(host.own_hook_saw, (std::vector<uint16_t>{0x0007}));

    // The processor refuses an INT through the empty vector at the
    // instruction, before any call is made: the host build's call of it
    // reaches the gate and is traced. Up to there the traces are the same.
    const size_t answered_lines = 2 * (kCalls.size() - 1);
    ASSERT_EQ(processor.trace.size(), answered_lines);
    for (size_t i = 0; i < answered_lines; ++i) {
        const Line& p = processor.trace[i];
        const Line& h = host.trace[i];
        EXPECT_TRUE(p == h) << "line " << i << ": INT " << int(p.number) << " AX " << p.ax << " BX "
                            << p.bx << " carry " << p.carry << ", host INT " << int(h.number)
                            << " AX " << h.ax << " BX " << h.bx << " carry " << h.carry;
    }
    EXPECT_EQ(processor.dos_hook_saw, host.dos_hook_saw);
    EXPECT_EQ(processor.own_hook_saw, host.own_hook_saw);
    EXPECT_EQ(processor.fault, host.fault);
}

}  // namespace
