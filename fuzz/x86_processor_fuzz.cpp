// Random instruction streams on the simulated processor: byte 0 picks the
// processor class (byte 0 modulo the six classes) and the BIOS (DOSBox's
// callback stubs when the quotient is odd), the rest is loaded as a .COM
// program and run for a bounded number of instructions. Whatever the bytes,
// the processor must never crash, reach undefined behaviour or run without
// end; it stops at the limit, at the program's end, or at a fault that
// names its cause, and every instruction it completes costs virtual time.
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/support/fuzz_check.h"
#include "sim/firmware/dos_program.h"
#include "sim/simulated_pc.h"
#include "sim/x86/processor.h"

namespace {

// Few enough that a repeated string instruction of 65535 elements in every
// one of them stays within the time-out.
constexpr uint64_t kInstructionLimit = 2000;
const sim::CpuClass kClasses[] = {sim::CpuClass::I8088, sim::CpuClass::I80188,
                                  sim::CpuClass::I286,  sim::CpuClass::I386,
                                  sim::CpuClass::I486,  sim::CpuClass::Pentium};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size - 1 > sim::kMaxComImageBytes) return 0;
    sim::MachineConfig config;
    const size_t class_count = sizeof kClasses / sizeof kClasses[0];
    config.pc.cpu = kClasses[data[0] % class_count];
    if ((data[0] / class_count) % 2 != 0) config.pc.bios = sim::BiosKind::Dosbox;
    auto pc = std::make_unique<sim::SimulatedPc>(config);
    sim::x86::Processor processor(pc->machine, pc->dos);
    std::string problem;
    FUZZ_CHECK(sim::load_com_program(pc->machine, pc->dos, data + 1, size - 1, "", "C:\\FUZZ.COM",
                                     processor.registers(), problem),
               problem);
    const uint64_t before_ps = pc->machine.now_ps();
    const sim::x86::StopReason stop = processor.run(kInstructionLimit);
    if (stop == sim::x86::StopReason::Fault) {
        FUZZ_CHECK(!processor.fault().cause.empty(), "a fault without a cause");
    }
    if (stop == sim::x86::StopReason::ProcessEnded) {
        FUZZ_CHECK(pc->dos.ended, "the processor stopped on an end DOS did not see");
    }
    FUZZ_CHECK(processor.instructions() <= kInstructionLimit, "ran past its limit");
    // Every instruction that completes costs clocks; only a fault at the
    // very first one leaves the clock where it was.
    const bool faulted_at_once =
        stop == sim::x86::StopReason::Fault && processor.instructions() == 1;
    FUZZ_CHECK(faulted_at_once || pc->machine.now_ps() > before_ps,
               "instructions ran in no virtual time");
    return 0;
}
