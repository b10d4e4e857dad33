/*
 * Drives korvedia_main on a simulated PC from a scripted list of steps and reads the text screen
 * back out of the machine's memory. SystemRun builds the PC; its run method hooks a ScriptFeeder
 * into the machine, and each key poll by the program then runs the checks that are due and types
 * one key. The program leaves through an exception, which run turns into a RunResult. The machine
 * stays attached after run returns, until the destructor.
 */
#include "support/system_harness.h"

#include <stdexcept>

#include "platform/sim_pc.h"
#include "shell/korvedia_main.h"
#include "sim/firmware/bios_keyboard.h"

namespace test_support {

namespace {

constexpr uint32_t kBiosData = 0x400;
constexpr uint32_t kVideoModeByte = kBiosData + 0x49;
constexpr uint32_t kPageOffsetWord = kBiosData + 0x4E;
constexpr uint32_t kCursorPositions = kBiosData + 0x50;
constexpr uint32_t kActivePageByte = kBiosData + 0x62;
constexpr uint8_t kMonochromeMode = 7;

struct KeysRanOut {};

class ScriptFeeder : public sim::KeyFeeder {
public:
    explicit ScriptFeeder(const std::vector<Step>& steps) : steps_(steps.begin(), steps.end()) {}

    // Checks at the front run back to back before a key is typed, so a capture sees the screen as
    // it stands at this poll. With the steps capture, Esc, the first poll does both and a second
    // poll throws.
    void on_key_poll(sim::Machine& machine, bool /*blocking*/) override {
        while (!steps_.empty() && steps_.front().check) {
            // Copied out because pop_front destroys the step that holds the function.
            auto what = steps_.front().check;
            steps_.pop_front();
            what(machine);
        }
        // Unwinds the program out of its wait for a key; run catches it and sets keys_ran_out.
        if (steps_.empty()) throw KeysRanOut{};
        sim::type_key(machine, steps_.front().key);
        steps_.pop_front();
    }

private:
    std::deque<Step> steps_;
};

}  // namespace

std::string Screen::text(int row, int column, int length) const {
    std::string out;
    for (int i = 0; i < length; ++i)
        out.push_back(static_cast<char>(at(row, column + i).character));
    return out;
}

Screen read_screen(const sim::Machine& machine) {
    const uint8_t* memory = machine.memory();
    const bool mono = memory[kVideoModeByte] == kMonochromeMode;
    const uint32_t page_offset = memory[kPageOffsetWord] | (memory[kPageOffsetWord + 1] << 8);
    const uint32_t base = (mono ? 0xB0000u : 0xB8000u) + page_offset;
    Screen screen;
    screen.cells.resize(25 * 80);
    for (int i = 0; i < 25 * 80; ++i) {
        screen.cells[i] = Cell{memory[base + 2 * i], memory[base + 2 * i + 1]};
    }
    // The BIOS keeps cursors for eight pages, two bytes each with the column first; the mask keeps
    // the index within them.
    const uint8_t page = memory[kActivePageByte] & 7;
    screen.cursor_column = memory[kCursorPositions + 2 * page];
    screen.cursor_row = memory[kCursorPositions + 2 * page + 1];
    return screen;
}

Step key(sim::KeyStroke stroke) {
    return Step{stroke, {}};
}
Step check(std::function<void(sim::Machine&)> what) {
    return Step{{}, std::move(what)};
}
Step capture(Screen& out) {
    return check([&out](sim::Machine& machine) { out = read_screen(machine); });
}

SystemRun::SystemRun(const sim::MachineConfig& config) : pc_(sim::build_simulated_pc(config)) {
    // A throw here means the destructor, which uses pc_, does not run.
    if (!pc_) throw std::runtime_error("machine description cannot be built");
}

SystemRun::~SystemRun() {
    pc_->machine.set_key_feeder(nullptr);
    sim_pc::attach_machine(nullptr);
}

RunResult SystemRun::run(const std::vector<std::string>& arguments,
                         const std::vector<Step>& steps) {
    ScriptFeeder feeder(steps);
    pc_->machine.set_key_feeder(&feeder);
    sim_pc::attach_machine(pc_.get());
    std::vector<const char*> argv{"KORVEDIA"};
    for (const auto& argument : arguments) argv.push_back(argument.c_str());
    RunResult result;
    try {
        korvedia_main(static_cast<int>(argv.size()), argv.data());
    } catch (const sim_pc::ProcessEnded& ended) {
        result.ended = true;
        result.exit_code = ended.exit_code;
    } catch (const KeysRanOut&) {
        result.keys_ran_out = true;
    } catch (const sim_pc::MachineFaulted& fault) {
        result.machine_faulted = true;
        result.fault = fault.description;
    }
    result.output = sim_pc::program_output();
    // The feeder is local to this call, so the machine must let go of it before the return.
    pc_->machine.set_key_feeder(nullptr);
    return result;
}

}  // namespace test_support
