// A .COM program on the simulated PC: what DOS's loader gives it, how it
// ends, and the one line a machine fault gives.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <fstream>

#include "host/run.h"
#include "sim/firmware/dos_program.h"
#include "x86/processor_runner.h"

namespace {

using namespace sim::x86;
using x86_test::run_code;

TEST(ComLoader, PspTailStackAndRegisters) {
    // Loaded, not run.
    const x86_test::Run run = run_code({}, sim::CpuClass::I8088, true, " /B", 0);
    EXPECT_EQ(run.byte_at(0x1000, 0x00), 0xCD);  // INT 20h at PSP:0000
    EXPECT_EQ(run.byte_at(0x1000, 0x80), 3);
    EXPECT_EQ(run.byte_at(0x1000, 0x81), ' ');
    EXPECT_EQ(run.byte_at(0x1000, 0x82), '/');
    EXPECT_EQ(run.byte_at(0x1000, 0x83), 'B');
    EXPECT_EQ(run.byte_at(0x1000, 0x84), 0x0D);
    // The memory top word: 640 KB.
    EXPECT_EQ(run.byte_at(0x1000, 0x02) | (run.byte_at(0x1000, 0x03) << 8), 0xA000);
    EXPECT_EQ(run.regs().seg[kCS], 0x1000);
    EXPECT_EQ(run.regs().seg[kSS], 0x1000);
    EXPECT_EQ(run.word(kSP), 0xFFFE);
    EXPECT_EQ(run.regs().ip, 0x100);
    EXPECT_EQ(run.byte_at(0x1000, 0xFFFE) | run.byte_at(0x1000, 0xFFFF), 0);
    // The block DOS gave: the last MCB, owned by the PSP.
    EXPECT_EQ(run.byte_at(0x0FFF, 0x00), 0x5A);
}

TEST(ComLoader, EndsWithTheExitCodeOfEachWay) {
    struct Case {
        std::vector<uint8_t> code;
        uint8_t exit_code;
    } cases[] = {
        {{0xB8, 0x2A, 0x4C, 0xCD, 0x21}, 0x2A},  // INT 21h AH=4Ch AL=2Ah
        {{0xB4, 0x00, 0xCD, 0x21}, 0},           // INT 21h AH=00h
        {{0xC3}, 0},                             // RET to PSP:0000, INT 20h
    };
    for (const Case& c : cases) {
        const x86_test::Run run = run_code(c.code, sim::CpuClass::I8088, false);
        ASSERT_EQ(run.stop, StopReason::ProcessEnded);
        EXPECT_EQ(run.pc->dos.exit_code, c.exit_code);
    }
}

TEST(ComLoader, ResizingTheBlockAsTheStartUpDoes) {
    // MOV BX,1000h; MOV AH,4Ah; INT 21h (ES = PSP); then BX = FFFFh fails.
    const x86_test::Run run = run_code(
        {0xBB, 0x00, 0x10, 0xB4, 0x4A, 0xCD, 0x21, 0xBB, 0xFF, 0xFF, 0xB4, 0x4A, 0xCD, 0x21});
    ASSERT_EQ(run.stop, StopReason::ProcessEnded);
    EXPECT_TRUE(run.regs().flags & kFlagCF);
    EXPECT_EQ(run.word(kAX), 8);                 // not enough memory
    EXPECT_EQ(run.word(kBX), 0x9000);            // the largest the block can take
    EXPECT_EQ(run.byte_at(0x0FFF, 0x00), 0x4D);  // a free block follows now
    EXPECT_EQ(run.byte_at(0x2000, 0x00), 0x5A);
}

TEST(ComLoader, FirmwareAnswersThroughTheVector) {
    // INT 12h: AX = the memory size, kept in SI; MOV AH,30h; INT 21h.
    const x86_test::Run run = run_code({0xCD, 0x12, 0x89, 0xC6, 0xB4, 0x30, 0xCD, 0x21});
    ASSERT_EQ(run.stop, StopReason::ProcessEnded);
    EXPECT_EQ(run.word(kSI), 640);
    EXPECT_EQ(run.word(kAX), 0x1606);  // DOS 6.22: AL major, AH minor
}

// DOSBox's BIOS vectors lead to its callback stubs (STI, FE 38 and the
// callback's number, IRET): the simulated processor serves each callback as
// the interrupt of its stub, and FE 38 is no instruction on any other BIOS.
TEST(DosboxBios, CallbackStubsAnswerAsTheirInterrupts) {
    sim::MachineConfig dosbox = x86_test::machine_with(sim::CpuClass::I386);
    dosbox.pc.bios = sim::BiosKind::Dosbox;
    // INT 12h: AX = the memory size, kept in SI; MOV AH,02h; XOR DX,DX;
    // INT 17h: AH = LPT1's status.
    const std::vector<uint8_t> services = {0xCD, 0x12, 0x89, 0xC6, 0xB4,
                                           0x02, 0x31, 0xD2, 0xCD, 0x17};
    const x86_test::Run run = x86_test::run_code_on(dosbox, services);
    ASSERT_EQ(run.stop, StopReason::ProcessEnded) << run.cpu->fault().cause;
    EXPECT_EQ(run.word(kSI), 640);
    const x86_test::Run plain = run_code(services, sim::CpuClass::I386);
    ASSERT_EQ(plain.stop, StopReason::ProcessEnded);
    EXPECT_EQ(run.word(kAX) & 0xFF00, plain.word(kAX) & 0xFF00) << "the printer status";

    const x86_test::Run unknown = x86_test::run_code_on(dosbox, {0xFE, 0x38, 0x77, 0x77}, false);
    ASSERT_EQ(unknown.stop, StopReason::Fault);
    EXPECT_EQ(unknown.cpu->fault().cause, "DOSBox callback 7777h is not modelled");
    const x86_test::Run elsewhere = run_code({0xFE, 0x38, 0x11, 0x00}, sim::CpuClass::I386, false);
    ASSERT_EQ(elsewhere.stop, StopReason::Fault);
    EXPECT_NE(elsewhere.cpu->fault().cause.find("undefined opcode, FE 38"), std::string::npos)
        << elsewhere.cpu->fault().cause;
}

// Resident software modelled as a hook that passes every call on, and
// counts them; and a tracer that counts the calls and returns it sees.
struct PassingHook : sim::InterruptHook {
    int calls = 0;
    bool on_interrupt(sim::Machine&, uint8_t, sim::CpuRegisters&) override {
        ++calls;
        return false;
    }
};
struct CallCounter : sim::PortTracer {
    int calls = 0;
    int returns = 0;
    void on_port_access(uint64_t, bool, uint16_t, uint8_t) override {}
    void on_interrupt_call(uint64_t, uint8_t, const sim::CpuRegisters&) override { ++calls; }
    void on_interrupt_return(uint64_t, uint8_t, const sim::CpuRegisters&) override { ++returns; }
};

// A hook sees each call once, whether its vector still leads to the
// firmware entry (INT 21h, passed on to DOS) or to resident code of its own
// (INT 60h, an IRET), and the trace has a return for every call.
TEST(InterruptHooks, EachCallReachesTheHooksOnceAndIsTracedInPairs) {
    sim::SimulatedPc pc(x86_test::machine_with(sim::CpuClass::I386));
    const uint16_t resident = sim::allocate_resident_paragraphs(pc.dos, 1);
    pc.machine.memory()[sim::Machine::linear_address(resident, 0)] = 0xCF;  // IRET
    pc.machine.set_vector(0x60, resident, 0);
    PassingHook dos_hook;
    PassingHook own_hook;
    CallCounter counter;
    pc.machine.interrupt_table().hook(0x21, &dos_hook);
    pc.machine.interrupt_table().hook(0x60, &own_hook);
    pc.machine.set_port_tracer(&counter);
    sim::x86::Processor cpu(pc.machine, pc.dos);
    // MOV AH,30h; INT 21h; INT 60h; INT 20h.
    const std::vector<uint8_t> code = {0xB4, 0x30, 0xCD, 0x21, 0xCD, 0x60, 0xCD, 0x20};
    std::string problem;
    ASSERT_TRUE(sim::load_com_program(pc.machine, pc.dos, code.data(), code.size(), "", "C:\\T.COM",
                                      cpu.registers(), problem))
        << problem;
    ASSERT_EQ(cpu.run(1000), StopReason::ProcessEnded) << cpu.fault().cause;
    EXPECT_EQ(cpu.registers().word(kAX) & 0xFF, 6) << "DOS answered INT 21h AH=30h";
    EXPECT_EQ(dos_hook.calls, 1);
    EXPECT_EQ(own_hook.calls, 1);
    EXPECT_EQ(counter.returns, counter.calls);
    EXPECT_GE(counter.calls, 3);
    pc.machine.set_port_tracer(nullptr);
    pc.machine.interrupt_table().unhook(0x21, &dos_hook);
    pc.machine.interrupt_table().unhook(0x60, &own_hook);
    EXPECT_TRUE(pc.machine.interrupt_table().hooked().empty());
}

struct FaultCase {
    const char* name;
    std::vector<uint8_t> code;
    const char* cause;
};

class Faults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Faults, StopAtTheInstructionWithItsCause) {
    const x86_test::Run run = run_code(GetParam().code, sim::CpuClass::I386, false);
    ASSERT_EQ(run.stop, StopReason::Fault);
    EXPECT_EQ(run.cpu->fault().segment, 0x1000);
    EXPECT_EQ(run.cpu->fault().offset, 0x100);
    EXPECT_NE(run.cpu->fault().cause.find(GetParam().cause), std::string::npos)
        << run.cpu->fault().cause;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Faults,
    ::testing::Values(
        FaultCase{"unknown_opcode", {0x0F, 0x0B}, "unknown opcode 0F 0B"},
        FaultCase{"empty_vector", {0xCD, 0x60}, "INT 60h through the empty vector"},
        FaultCase{
            "jump_into_nothing", {0xEA, 0x00, 0x00, 0x00, 0x00}, "jump into nothing at 0000:0000"},
        FaultCase{"prefixes_only", std::vector<uint8_t>(16, 0x2E), "prefix bytes in a row"},
        FaultCase{"unmodelled_service", {0xCD, 0x15}, "INT 15h AH=00h"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

std::string write_program(const std::string& name, const std::vector<uint8_t>& code) {
    const std::string path = ::testing::TempDir() + name;
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(code.data()),
               static_cast<std::streamsize>(code.size()));
    return path;
}

TEST(DosOption, ExitCodeOutputAndFaultLine) {
    // MOV AH,09h; MOV DX,010Ch; INT 21h; MOV AX,4C05h; INT 21h; "hi$"
    const std::string good = write_program(
        "korvedia_x86_good.com",
        {0xB4, 0x09, 0xBA, 0x0C, 0x01, 0xCD, 0x21, 0xB8, 0x05, 0x4C, 0xCD, 0x21, 'h', 'i', '$'});
    const char* run_good[] = {"korvedia", "--dos", good.c_str(), "--keys", "Esc"};
    const host::ProgramResult ended = host::run_program(5, run_good);
    EXPECT_EQ(ended.exit_status, 5);
    EXPECT_EQ(ended.standard_output, "hi");

    const std::string bad = write_program("korvedia_x86_bad.com", {0x90, 0x0F, 0xFF});
    const char* run_bad[] = {"korvedia", "--dos", bad.c_str(), "--keys", "Esc"};
    const host::ProgramResult faulted = host::run_program(5, run_bad);
    EXPECT_EQ(faulted.exit_status, host::kExitMachineFault);
    EXPECT_EQ(faulted.standard_error,
              "korvedia: the simulated machine faulted: 1000:0101: unknown opcode 0F FF on this "
              "processor\n");
    std::remove(good.c_str());
    std::remove(bad.c_str());
}

// A program that cannot be a .COM is refused at once with status 2 and one
// line naming it and the reason; a FIFO never blocks the start.
TEST(DosOption, ProgramsThatCannotBeLoadedAreRefused) {
    const std::string base =
        ::testing::TempDir() + "korvedia_dos_refused_" + std::to_string(getpid());
    const std::string directory = base + "_dir";
    const std::string fifo = base + "_fifo.com";
    const std::string oversized =
        write_program("korvedia_dos_refused_" + std::to_string(getpid()) + "_big.com",
                      std::vector<uint8_t>(sim::kMaxComImageBytes + 1, 0x90));
    ::mkdir(directory.c_str(), 0700);
    ::mkfifo(fifo.c_str(), 0600);
    struct Case {
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {"/nonexistent/X.COM", "no such DOS program"},
        {directory, "a DOS program must be a regular file; this is a directory"},
        {fifo, "a DOS program must be a regular file; this is a FIFO (named pipe)"},
        {oversized, "a DOS program is at most 65278 bytes; this file has 65279 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const char* arguments[] = {"korvedia", "--dos", c.path.c_str(), "--keys", "Esc"};
        const host::ProgramResult result = host::run_program(5, arguments);
        EXPECT_EQ(result.exit_status, host::kExitUsageError);
        EXPECT_EQ(result.standard_error, "korvedia: " + c.path + ": " + c.reason + "\n");
    }
    ::rmdir(directory.c_str());
    std::remove(fifo.c_str());
    std::remove(oversized.c_str());
}

}  // namespace
