// Instructions per second of host time on the simulated processor, over a
// loop with the instruction mix of the system's own code: register moves
// and ALU operations, loads and stores through BX and BP, pushes, pops, a
// call and return, conditional jumps, a short string move and the
// retrace-synchronised video store (an IN of the display status register
// per cell, as the console's cell writes do). The mix is reported as
// counters: the share of each kind among the executed instructions.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "sim/firmware/dos_program.h"
#include "sim/simulated_pc.h"
#include "sim/x86/processor.h"

namespace bench {
namespace {

// One pass: 27 or 28 instructions (the port read one of them), for ever.
const std::vector<uint8_t> kLoop = {
    0xBB, 0x00, 0x20,        // 100: mov bx, 2000h
    0x89, 0xE5,              //      mov bp, sp
    0x8B, 0x07,              // 105: mov ax, [bx]
    0x01, 0xC1,              //      add cx, ax
    0x89, 0x47, 0x02,        //      mov [bx+2], ax
    0x31, 0xD2,              //      xor dx, dx
    0x43, 0x43,              //      inc bx; inc bx
    0x81, 0xE3, 0xFF, 0x2F,  //      and bx, 2FFFh
    0x50, 0x53,              //      push ax; push bx
    0xE8, 0x15, 0x00,        //      call sub (+21)
    0x5B, 0x58,              //      pop bx; pop ax
    0x3B, 0x46, 0xFE,        //      cmp ax, [bp-2]
    0x74, 0x01, 0x40,        //      jz +1; inc ax
    0xBE, 0x00, 0x30,        //      mov si, 3000h
    0xBF, 0x00, 0x31,        //      mov di, 3100h
    0xB9, 0x04, 0x00,        //      mov cx, 4
    0xF3, 0xA5,              //      rep movsw
    0xEB, 0xD7,              //      jmp 105 (-41)
    // sub: a retrace wait and a cell store
    0xBA, 0xDA, 0x03,  //      mov dx, 3DAh
    0xEC,              //      in al, dx
    0x88, 0xC4,        //      mov ah, al
    0xD1, 0xE0,        //      shl ax, 1
    0x09, 0xC0,        //      or ax, ax
    0x79, 0x00,        //      jns +0
    0xC3,              //      ret
};

// Runs the program in slices of 1 M instructions, one an iteration, and
// gives the rate as a counter.
void run_slices(benchmark::State& state, sim::x86::Processor& processor) {
    const uint64_t slice = 1u << 20;
    uint64_t executed = 0;
    for (auto _ : state) {
        if (processor.run(slice) != sim::x86::StopReason::InstructionLimit) {
            state.SkipWithError(processor.fault().cause.c_str());
            break;
        }
        executed += slice;
    }
    state.counters["instructions_per_second"] =
        benchmark::Counter(static_cast<double>(executed), benchmark::Counter::kIsRate);
}

void interpreter_instructions(benchmark::State& state) {
    sim::MachineConfig config;
    config.adaptor.present = false;
    auto pc = std::make_unique<sim::SimulatedPc>(config);
    sim::x86::Processor processor(pc->machine, pc->dos);
    std::string problem;
    sim::load_com_program(pc->machine, pc->dos, kLoop.data(), kLoop.size(), "", "C:\\BENCH.COM",
                          processor.registers(), problem);
    std::vector<uint64_t> opcodes(256, 0);
    processor.count_opcodes(opcodes.data());
    processor.run(100000);  // warm: the mix is counted on this pass only
    processor.count_opcodes(nullptr);
    run_slices(state, processor);
    uint64_t total = 0;
    for (uint64_t count : opcodes) total += count;
    struct Kind {
        const char* name;
        uint8_t low;
        uint8_t high;
    } kinds[] = {{"mix_alu", 0x00, 0x3F},          {"mix_inc_push_pop", 0x40, 0x5F},
                 {"mix_jcc", 0x70, 0x7F},          {"mix_mov", 0x88, 0x8B},
                 {"mix_string", 0xA4, 0xAF},       {"mix_mov_imm", 0xB0, 0xBF},
                 {"mix_call_ret_jmp", 0xC3, 0xC3}, {"mix_port", 0xEC, 0xEC},
                 {"mix_shift", 0xD0, 0xD3}};
    for (const Kind& kind : kinds) {
        uint64_t count = 0;
        for (unsigned op = kind.low; op <= kind.high; ++op) count += opcodes[op];
        if (kind.low == 0xC3) count += opcodes[0xE8] + opcodes[0xEB];
        state.counters[kind.name] = total == 0 ? 0.0 : static_cast<double>(count) / total;
    }
}
BENCHMARK(interpreter_instructions)->Unit(benchmark::kMillisecond);

// The register loop DOSBox's normal core is measured on (bench/README.md):
// four register operations and a LOOP, for ever.
const std::vector<uint8_t> kRegisterLoop = {
    0x01, 0xD8,  // 100: add ax, bx
    0x31, 0xC6,  //      xor si, ax
    0x47,        //      inc di
    0x89, 0xF5,  //      mov bp, si
    0xE2, 0xF7,  //      loop 100 (-9)
    0xEB, 0xF5,  //      jmp 100 (-11), once in 65 536 passes
};

void interpreter_register_loop(benchmark::State& state) {
    sim::MachineConfig config;
    config.adaptor.present = false;
    auto pc = std::make_unique<sim::SimulatedPc>(config);
    sim::x86::Processor processor(pc->machine, pc->dos);
    std::string problem;
    sim::load_com_program(pc->machine, pc->dos, kRegisterLoop.data(), kRegisterLoop.size(), "",
                          "C:\\LOOP.COM", processor.registers(), problem);
    run_slices(state, processor);
}
BENCHMARK(interpreter_register_loop)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench
