// Runs the whole system on a simulated PC from a list of keys, for the
// operation and scenario tests of the system's own folders.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/pc_keys.h"
#include "sim/machine.h"
#include "sim/simulated_pc.h"
#include "support/builtin_machine.h"

namespace test_support {

// The keys of host/pc_keys.h, as the enhanced BIOS stores them, and two
// the tests press that are not named there.
namespace keys {
using namespace host::keys;
inline const sim::KeyStroke F1 = host::function_key(1);
inline const sim::KeyStroke LetterA = *host::key_for_character('a');
}  // namespace keys

// One cell of the active text page.
struct Cell {
    uint8_t character = 0;
    uint8_t attribute = 0;
    bool operator==(const Cell& other) const {
        return character == other.character && attribute == other.attribute;
    }
};

// The whole text screen and the BIOS cursor, as a person would see them.
struct Screen {
    std::vector<Cell> cells;  // 25 rows of 80
    uint8_t cursor_row = 0;
    uint8_t cursor_column = 0;
    Cell at(int row, int column) const { return cells[row * 80 + column]; }
    // The characters of row `row` from `column`, `length` of them.
    std::string text(int row, int column = 0, int length = 80) const;
    bool operator==(const Screen& other) const {
        return cells == other.cells && cursor_row == other.cursor_row &&
               cursor_column == other.cursor_column;
    }
};

Screen read_screen(const sim::Machine& machine);

// A script: keys typed in order, each when the system looks for a key with an
// empty buffer; a check runs when the system next looks for a key after
// everything before it was delivered (the screen a person would see).
struct Step {
    sim::KeyStroke key{};
    std::function<void(sim::Machine&)> check;  // set for a check step
};
Step key(sim::KeyStroke stroke);
Step check(std::function<void(sim::Machine&)> what);
// A check that stores the screen into `out`.
Step capture(Screen& out);

struct RunResult {
    bool ended = false;  // the system ended the process
    int exit_code = -1;
    bool keys_ran_out = false;  // the system waited for a key after the script
    bool machine_faulted = false;
    std::string fault;
    std::string output;  // standard output
};

// Builds the PC, runs korvedia_main with `arguments` (after the program
// name) and the script, and tears nothing down: `pc` stays for inspection.
class SystemRun {
public:
    explicit SystemRun(const sim::MachineConfig& config);
    ~SystemRun();
    RunResult run(const std::vector<std::string>& arguments, const std::vector<Step>& steps);
    sim::SimulatedPc& pc() { return *pc_; }
    sim::Machine& machine() { return pc_->machine; }

private:
    std::unique_ptr<sim::SimulatedPc> pc_;
};

}  // namespace test_support
