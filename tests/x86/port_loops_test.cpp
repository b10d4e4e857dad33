// The interpreter's wait loops in one step: the delay reads of port 61h
// (in line and in their routine, its call and return), the retrace polls of
// 3DAh, the calibration's NOP loop and the minimal pauses, as KORVEDIA.COM
// lays them out, run on several processor classes
// and clocks once with the loops run at once and once instruction by
// instruction. Both runs must leave the same registers,
// flags, virtual time, tick count and instruction count, see the time
// observer called at the same times, and trace the same accesses once the
// observer attaches a tracer halfway. A run stopped by its instruction
// limit inside a loop must stop in the same state too.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "sim/port_device.h"
#include "sim/port_tracer.h"
#include "sim/time_observer.h"
#include "x86/processor_runner.h"

namespace {

// A status port whose bit 0 flips every `period_ps`, a retrace bit in
// miniature; it counts the reads that reach it.
constexpr uint16_t kFlipPort = 0x300;

class FlippingStatus : public sim::PortDevice {
public:
    FlippingStatus(const sim::Machine& machine, uint64_t period_ps)
        : machine_(machine), period_ps_(period_ps) {}
    uint8_t read_port(uint16_t) override {
        ++reads;
        return static_cast<uint8_t>(0xF0 | ((machine_.now_ps() / period_ps_) & 1));
    }
    void write_port(uint16_t, uint8_t) override {}
    bool reads_change_nothing(uint16_t) const override { return true; }
    uint64_t quiet_read_holds_until(uint16_t) override {
        return (machine_.now_ps() / period_ps_ + 1) * period_ps_;
    }
    uint64_t reads = 0;

private:
    const sim::Machine& machine_;
    uint64_t period_ps_;
};

struct Access {
    uint64_t time_ps;
    uint16_t port;
    uint8_t value;
    bool operator==(const Access& other) const {
        return time_ps == other.time_ps && port == other.port && value == other.value;
    }
};

class Recorder : public sim::PortTracer {
public:
    void on_port_access(uint64_t time_ps, bool, uint16_t port, uint8_t value) override {
        accesses.push_back(Access{time_ps, port, value});
    }
    std::vector<Access> accesses;
};

// Called every `interval`; at its `attach_at`th call it attaches the
// tracer, as a run that starts tracing partway does.
class Watcher : public sim::TimeObserver {
public:
    Watcher(Recorder& recorder, unsigned attach_at) : recorder_(recorder), attach_at_(attach_at) {}
    void on_time(sim::Machine& machine) override {
        times.push_back(machine.now_ps());
        ticks.push_back(machine.tick_count());
        if (times.size() == attach_at_) machine.set_port_tracer(&recorder_);
    }
    std::vector<uint64_t> times;
    std::vector<uint32_t> ticks;

private:
    Recorder& recorder_;
    unsigned attach_at_;
};

struct Outcome {
    sim::x86::StopReason stop;
    sim::x86::Registers regs;
    uint32_t flags;
    uint64_t now_ps;
    uint32_t tick_count;
    uint64_t instructions;
    uint64_t device_reads;
    std::vector<uint64_t> observer_times;
    std::vector<uint32_t> observer_ticks;
    std::vector<Access> trace;
};

struct Clocking {
    sim::CpuClass cpu;
    uint32_t hz;
};

// The tracer comes on after 150 ms, past the first timer tick.
constexpr uint64_t kObserverIntervalPs = 500000000ull;  // 0.5 ms
constexpr unsigned kTracerAttachedAt = 300;
constexpr uint64_t kFlipPeriodPs = 200000000ull;  // 200 us

Outcome run_loop(const Clocking& clocking, const std::vector<uint8_t>& code, uint64_t limit,
                 bool at_once) {
    sim::MachineConfig config = x86_test::machine_with(clocking.cpu);
    config.pc.hz = clocking.hz;
    sim::SimulatedPc pc(config);
    FlippingStatus flipping(pc.machine, kFlipPeriodPs);
    pc.machine.ports().attach(kFlipPort, 1, &flipping);
    Recorder recorder;
    Watcher watcher(recorder, kTracerAttachedAt);
    pc.machine.set_time_observer(&watcher, kObserverIntervalPs);
    sim::x86::Processor cpu(pc.machine, pc.dos);
    cpu.run_port_loops_at_once(at_once);
    std::vector<uint8_t> program = code;
    program.insert(program.end(), x86_test::kEnd.begin(), x86_test::kEnd.end());
    std::string problem;
    sim::load_com_program(pc.machine, pc.dos, program.data(), program.size(), "", "C:\\TEST.COM",
                          cpu.registers(), problem);
    Outcome outcome;
    outcome.stop = cpu.run(limit);
    outcome.regs = cpu.registers();
    outcome.flags = cpu.flags();
    outcome.now_ps = pc.machine.now_ps();
    outcome.tick_count = pc.machine.tick_count();
    outcome.instructions = cpu.instructions();
    outcome.device_reads = flipping.reads;
    outcome.observer_times = watcher.times;
    outcome.observer_ticks = watcher.ticks;
    outcome.trace = recorder.accesses;
    return outcome;
}

void expect_same(const Outcome& at_once, const Outcome& reference) {
    EXPECT_EQ(at_once.stop, reference.stop);
    for (unsigned i = 0; i < 8; ++i) EXPECT_EQ(at_once.regs.gpr[i], reference.regs.gpr[i]) << i;
    for (unsigned i = 0; i < 6; ++i) EXPECT_EQ(at_once.regs.seg[i], reference.regs.seg[i]) << i;
    EXPECT_EQ(at_once.regs.ip, reference.regs.ip);
    EXPECT_EQ(at_once.flags, reference.flags);
    EXPECT_EQ(at_once.now_ps, reference.now_ps);
    EXPECT_EQ(at_once.tick_count, reference.tick_count);
    EXPECT_EQ(at_once.instructions, reference.instructions);
    EXPECT_EQ(at_once.observer_times, reference.observer_times);
    EXPECT_EQ(at_once.observer_ticks, reference.observer_ticks);
    EXPECT_TRUE(at_once.trace == reference.trace)
        << at_once.trace.size() << " accesses against " << reference.trace.size();
}

// mov si,outer_passes / mov dx,port / mov ah,mask / outer: <body> /
// dec si / jnz outer.
std::vector<uint8_t> outer_loop(uint16_t outer_passes, uint16_t port, uint8_t mask,
                                const std::vector<uint8_t>& body) {
    std::vector<uint8_t> code;
    code.reserve(body.size() + 11);
    for (const uint8_t byte :
         {uint8_t{0xBE}, static_cast<uint8_t>(outer_passes),
          static_cast<uint8_t>(outer_passes >> 8), uint8_t{0xBA}, static_cast<uint8_t>(port),
          static_cast<uint8_t>(port >> 8), uint8_t{0xB4}, mask}) {
        code.push_back(byte);
    }
    const size_t outer = code.size();
    for (const uint8_t byte : body) code.push_back(byte);
    code.push_back(0x4E);  // dec si
    code.push_back(0x75);  // jnz outer
    code.push_back(static_cast<uint8_t>(-static_cast<int>(code.size() + 1 - outer)));
    return code;
}

// mov cl,count / next: in al,61h / dec cl / jnz next
std::vector<uint8_t> delay_reads(uint8_t count) {
    return {0xB1, count, 0xE4, 0x61, 0xFE, 0xC9, 0x75, 0xFA};
}
// next: in al,dx / test ah,al (84 C4) or test al,ah (84 E0) / jnz|jz next
std::vector<uint8_t> poll(uint8_t test_modrm, uint8_t jump) {
    return {0xEC, 0x84, test_modrm, jump, 0xFB};
}
// mov cx,count / jcxz done / next: nop x5 / loop next / done:
std::vector<uint8_t> nop_loop(uint16_t count) {
    return {0xB9,
            static_cast<uint8_t>(count),
            static_cast<uint8_t>(count >> 8),
            0xE3,
            0x07,
            0x90,
            0x90,
            0x90,
            0x90,
            0x90,
            0xE2,
            0xF9};
}
// mov cx,0 / next: nop x5 / loop next: 65 536 passes.
const std::vector<uint8_t> kNopLoopFull = {0xB9, 0x00, 0x00, 0x90, 0x90,
                                           0x90, 0x90, 0x90, 0xE2, 0xF9};
// mov cl,count / test cl,cl / jz done / next: jmp $+2 / dec cl / jnz next
std::vector<uint8_t> pauses(uint8_t count) {
    return {0xB1, count, 0x84, 0xC9, 0x74, 0x06, 0xEB, 0x00, 0xFE, 0xC9, 0x75, 0xFA};
}
// mov cl,0 / next: jmp $+2 / dec cl / jnz next: 256 passes.
const std::vector<uint8_t> kPausesFull = {0xB1, 0x00, 0xEB, 0x00, 0xFE, 0xC9, 0x75, 0xFA};

// jmp over / routine: push cx / mov cl,al / test cl,cl / jz done /
// next: in al,61h / dec cl / jnz next / done: pop cx / ret / over: then
// mov al,count / call routine for each count.
std::vector<uint8_t> delay_routine_calls(const std::vector<uint8_t>& counts) {
    std::vector<uint8_t> code = {0xEB, 0x0F, 0x51, 0x88, 0xC1, 0x84, 0xC9, 0x74, 0x06,
                                 0xE4, 0x61, 0xFE, 0xC9, 0x75, 0xFA, 0x59, 0xC3};
    const int routine = 2;
    for (size_t i = 0; i < counts.size(); ++i) {
        const int after_call = static_cast<int>(code.size()) + 5;
        const auto displacement = static_cast<uint16_t>(routine - after_call);
        for (const uint8_t byte :
             {uint8_t{0xB0}, counts[i], uint8_t{0xE8}, static_cast<uint8_t>(displacement),
              static_cast<uint8_t>(displacement >> 8)}) {
            code.push_back(byte);
        }
    }
    return code;
}

std::vector<uint8_t> joined(std::vector<uint8_t> first, const std::vector<uint8_t>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

std::vector<uint8_t> four(const std::vector<uint8_t>& body) {
    return joined(joined(body, body), joined(body, body));
}

struct LoopCase {
    const char* name;
    std::vector<uint8_t> code;
    bool reaches_flip_port;
};

const std::vector<LoopCase>& loop_cases() {
    static const std::vector<LoopCase> cases = {
        {"DelayReads", outer_loop(6000, 0, 0, delay_reads(37)), false},
        // Loops that end at once, four to a pass, to run long enough.
        {"DelayReadsOne", outer_loop(60000, 0, 0, four(delay_reads(1))), false},
        {"DelayReadsFull", outer_loop(900, 0, 0, delay_reads(0)), false},
        // The waits for the end of a horizontal retrace, then its start.
        {"RetraceBit0", outer_loop(3000, 0x3DA, 0x01, joined(poll(0xC4, 0x75), poll(0xE0, 0x74))),
         false},
        // The waits for the vertical retrace: many passes a wait.
        {"RetraceBit3", outer_loop(12, 0x3DA, 0x08, joined(poll(0xE0, 0x75), poll(0xC4, 0x74))),
         false},
        {"FlippingPort",
         outer_loop(500, kFlipPort, 0x01, joined(poll(0xC4, 0x75), poll(0xC4, 0x74))), true},
        // AH 0: the JNZ form stops at once; the JZ form would never end.
        {"MaskZero", outer_loop(60000, 0x3DA, 0x00, four(poll(0xC4, 0x75))), false},
        // The loops of registers alone, a delay read after each to trace;
        // about a million passes, to run past the tracer's attachment on
        // the fastest class.
        {"NopLoop", outer_loop(4000, 0, 0, joined(nop_loop(250), delay_reads(1))), false},
        {"NopLoopFull", outer_loop(16, 0, 0, joined(kNopLoopFull, delay_reads(1))), false},
        {"Pauses", outer_loop(6000, 0, 0, joined(pauses(250), delay_reads(1))), false},
        {"PausesFull", outer_loop(6000, 0, 0, joined(kPausesFull, delay_reads(1))), false},
        {"PausesNone", outer_loop(60000, 0, 0, four(joined(pauses(0), delay_reads(1)))), false},
        // The delay-read routine called for one read, for several, for none.
        {"DelayRoutine", outer_loop(20000, 0, 0, delay_routine_calls({1, 1, 2, 1, 0, 1})), false},
        {"DelayRoutineLong", outer_loop(3000, 0, 0, delay_routine_calls({37, 255})), false},
    };
    return cases;
}

const Clocking kClockings[] = {
    {sim::CpuClass::I8088, 4772727}, {sim::CpuClass::I80188, 8000000},
    {sim::CpuClass::I286, 12500000}, {sim::CpuClass::I386, 33333333},
    {sim::CpuClass::I486, 66000000},
};

constexpr uint64_t kWholeRun = 100000000;

class PortLoops : public ::testing::TestWithParam<std::tuple<size_t, size_t>> {
protected:
    const Clocking& clocking() const { return kClockings[std::get<0>(GetParam())]; }
    const LoopCase& loop() const { return loop_cases()[std::get<1>(GetParam())]; }
};

TEST_P(PortLoops, AtOnceEqualsInstructionByInstruction) {
    const Outcome at_once = run_loop(clocking(), loop().code, kWholeRun, true);
    const Outcome reference = run_loop(clocking(), loop().code, kWholeRun, false);
    ASSERT_EQ(reference.stop, sim::x86::StopReason::ProcessEnded);
    // The run must cross timer ticks and the tracer's attachment.
    EXPECT_GT(reference.tick_count, 1u);
    EXPECT_GT(reference.trace.size(), 0u);
    expect_same(at_once, reference);
    // Where the device's hints answer the reads, most never reach it.
    if (loop().reaches_flip_port) {
        EXPECT_LT(at_once.device_reads * 2, reference.device_reads);
    }
}

TEST_P(PortLoops, AStopAtTheInstructionLimitLandsAlike) {
    // Limits that fall on each instruction of a pass, deep in the run.
    for (uint64_t limit = 20000; limit < 20006; ++limit) {
        const Outcome at_once = run_loop(clocking(), loop().code, limit, true);
        const Outcome reference = run_loop(clocking(), loop().code, limit, false);
        ASSERT_EQ(reference.stop, sim::x86::StopReason::InstructionLimit);
        SCOPED_TRACE(limit);
        expect_same(at_once, reference);
    }
}

INSTANTIATE_TEST_SUITE_P(ClassesAndLoops, PortLoops,
                         ::testing::Combine(::testing::Range<size_t>(0, sizeof kClockings /
                                                                            sizeof kClockings[0]),
                                            ::testing::Range<size_t>(0, loop_cases().size())),
                         [](const ::testing::TestParamInfo<std::tuple<size_t, size_t>>& info) {
                             return std::string(loop_cases()[std::get<1>(info.param)].name) + "On" +
                                    std::to_string(std::get<0>(info.param));
                         });

// A trap flag makes every instruction its own step: the loop runs pass by
// pass and INT 1 follows each instruction, as without the one-step run.
TEST(PortLoopsTrap, RunPassByPassUnderTheTrapFlag) {
    // pushf / pop bx / or bh,1 / push bx / popf, then the delay reads.
    const std::vector<uint8_t> code =
        joined({0x9C, 0x5B, 0x80, 0xCF, 0x01, 0x53, 0x9D}, delay_reads(20));
    const Clocking clocking{sim::CpuClass::I286, 12000000};
    const Outcome at_once = run_loop(clocking, code, 5000, true);
    const Outcome reference = run_loop(clocking, code, 5000, false);
    expect_same(at_once, reference);
    const std::vector<uint8_t> trapped_nops =
        joined({0x9C, 0x5B, 0x80, 0xCF, 0x01, 0x53, 0x9D},
               joined(joined(nop_loop(20), pauses(20)), delay_routine_calls({1, 3})));
    expect_same(run_loop(clocking, trapped_nops, 5000, true),
                run_loop(clocking, trapped_nops, 5000, false));
}

}  // namespace
