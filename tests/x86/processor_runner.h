// Runs hand-assembled code on the simulated processor of a fresh PC: the
// bytes go to 1000:0100 as a .COM program and run until it ends or faults.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "sim/firmware/dos_program.h"
#include "sim/port_device.h"
#include "sim/simulated_pc.h"
#include "sim/x86/processor.h"

namespace x86_test {

// INT 20h: every snippet ends the program this way.
const std::vector<uint8_t> kEnd = {0xCD, 0x20};

struct Run {
    std::unique_ptr<sim::SimulatedPc> pc;
    std::unique_ptr<sim::x86::Processor> cpu;
    sim::x86::StopReason stop = sim::x86::StopReason::InstructionLimit;

    const sim::x86::Registers& regs() const { return cpu->registers(); }
    uint16_t word(sim::x86::Reg16 reg) const { return regs().word(reg); }
    uint8_t byte_at(uint16_t segment, uint16_t offset) const {
        return pc->machine.memory()[sim::Machine::linear_address(segment, offset)];
    }
};

inline sim::MachineConfig machine_with(sim::CpuClass cpu) {
    sim::MachineConfig config;
    config.pc.cpu = cpu;
    config.adaptor.present = false;
    return config;
}

inline Run run_code_on(const sim::MachineConfig& config, std::vector<uint8_t> code,
                       bool append_end = true, const char* tail = "", uint64_t limit = 1000000) {
    if (append_end) code.insert(code.end(), kEnd.begin(), kEnd.end());
    Run run;
    run.pc = std::make_unique<sim::SimulatedPc>(config);
    run.cpu = std::make_unique<sim::x86::Processor>(run.pc->machine, run.pc->dos);
    std::string problem;
    sim::load_com_program(run.pc->machine, run.pc->dos, code.data(), code.size(), tail,
                          "C:\\TEST.COM", run.cpu->registers(), problem);
    run.stop = run.cpu->run(limit);
    return run;
}

inline Run run_code(std::vector<uint8_t> code, sim::CpuClass cpu = sim::CpuClass::I8088,
                    bool append_end = true, const char* tail = "", uint64_t limit = 1000000) {
    return run_code_on(machine_with(cpu), std::move(code), append_end, tail, limit);
}

// Every port reads FFh and takes writes, as on the benches the chips'
// captures were made on.
class OpenBus : public sim::PortDevice {
public:
    uint8_t read_port(uint16_t) override { return 0xFF; }
    void write_port(uint16_t, uint8_t) override {}
};

// A processor bench: a board without firmware whose whole 1 MB is RAM, the
// processor's guards off, every port open, interrupts off.
struct ProcessorBench {
    OpenBus bus;
    std::unique_ptr<sim::Machine> machine;
    sim::DosProcess dos;
    std::unique_ptr<sim::x86::Processor> cpu;

    // `sixteen_bit_bus`: an 8086 or 80186 rather than an 8088 or 80188;
    // `hz`: the processor clock, when not the default machine's.
    explicit ProcessorBench(sim::CpuClass cpu_class, bool sixteen_bit_bus = false,
                            uint32_t hz = 0) {
        sim::MachineConfig config;
        config.pc.cpu = cpu_class;
        config.pc.sixteen_bit_bus = sixteen_bit_bus;
        config.pc.hz = hz;
        config.pc.processor_bench = true;
        config.adaptor.present = false;
        machine = std::make_unique<sim::Machine>(config);
        machine->ports().attach(0x0000, 0x8000, &bus);
        machine->ports().attach(0x8000, 0x8000, &bus);
        cpu = std::make_unique<sim::x86::Processor>(*machine, dos);
        machine->interrupt_flag().off();
    }
};

// Where with_handler() puts the code under test.
constexpr uint16_t kCodeUnderTest = 0x0110;

// A program whose vector `number` leads to a handler of its own: the code
// under test runs at 1000:0110, the handler keeps the pushed IP in BX and
// CS in CX, and ends the program.
inline std::vector<uint8_t> with_handler(uint8_t number, const std::vector<uint8_t>& code) {
    const uint16_t vector = static_cast<uint16_t>(number * 4);
    const uint16_t handler = static_cast<uint16_t>(kCodeUnderTest + code.size());
    std::vector<uint8_t> program = {0x31, 0xC0, 0x8E, 0xC0};  // XOR AX,AX; MOV ES,AX
    auto word = [&program](uint16_t value) {
        program.push_back(static_cast<uint8_t>(value));
        program.push_back(static_cast<uint8_t>(value >> 8));
    };
    program.insert(program.end(), {0x26, 0xC7, 0x06});  // MOV ES:[vector],handler
    word(vector);
    word(handler);
    program.insert(program.end(), {0x26, 0x8C, 0x0E});  // MOV ES:[vector+2],CS
    word(static_cast<uint16_t>(vector + 2));
    program.insert(program.end(), code.begin(), code.end());
    program.insert(program.end(), {0x5B, 0x59, 0xCD, 0x20});  // POP BX; POP CX; INT 20h
    return program;
}

}  // namespace x86_test
