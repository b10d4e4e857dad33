// Runs the whole system (korvedia_main) on a simulated PC from a list of
// keys, for the fuzz targets. Every run ends: with the program's exit, when
// the keys run out, on a machine fault, or when its virtual time passes the
// limit given (a hang, for a program that always waits for a key).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/pc_keys.h"
#include "sim/simulated_pc.h"

namespace fuzz {

// A key typed when the system looks for one with an empty buffer, or an
// action that runs when it next looks for a key after every key before it
// went in (the screen a person would see then).
struct Step {
    sim::KeyStroke key{};
    std::function<void(sim::SimulatedPc&)> action;
};
Step key(sim::KeyStroke stroke);
Step at_key_wait(std::function<void(sim::SimulatedPc&)> action);

enum class RunEnd : uint8_t { Exited, KeysRanOut, MachineFaulted, TimeLimit };

struct RunResult {
    RunEnd end = RunEnd::KeysRanOut;
    int exit_code = -1;       // Exited
    std::string fault;        // MachineFaulted
    uint64_t virtual_ps = 0;  // virtual time the run took
};

// One minute of virtual time: far more than any run of a few dozen keys
// takes (the longest waits are the title pause and the EEPROM's write
// cycles), far less than a program stuck in a loop would reach.
constexpr uint64_t kDefaultVirtualLimitPs = 60ull * 1000 * 1000 * 1000 * 1000;

// Attaches the PC's machine to the PC services for the run and detaches it
// afterwards; `pc` keeps its state for inspection.
RunResult run_system(sim::SimulatedPc& pc, const std::vector<std::string>& arguments,
                     const std::vector<Step>& steps,
                     uint64_t virtual_limit_ps = kDefaultVirtualLimitPs);

// The keys as the enhanced BIOS stores them (host/pc_keys.h).
namespace keys = host::keys;

}  // namespace fuzz
