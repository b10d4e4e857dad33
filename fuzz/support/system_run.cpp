/*
 * Runs korvedia_main on a simulated PC and turns the way it stops into a RunResult. One StepFeeder
 * serves as both key feeder and time observer: key polls take steps off its queue, time checks
 * compare the clock with the limit, and either can end the run by throwing an exception that
 * run_system catches. The feeder is a local of run_system, so it is unregistered before the result
 * is returned.
 */
#include "fuzz/support/system_run.h"

#include <deque>

#include "platform/sim_pc.h"
#include "shell/korvedia_main.h"
#include "sim/firmware/bios_keyboard.h"

namespace fuzz {

namespace {

struct KeysRanOut {};
struct TimeLimitReached {};

// Virtual time between two looks at the limit: small against the limit,
// large against the cost of a look.
constexpr uint64_t kTimeCheckIntervalPs = 1000ull * 1000 * 1000;  // 1 ms

class StepFeeder : public sim::KeyFeeder, public sim::TimeObserver {
public:
    StepFeeder(sim::SimulatedPc& pc, const std::vector<Step>& steps, uint64_t limit_ps)
        : pc_(pc), steps_(steps.begin(), steps.end()), limit_ps_(limit_ps) {}

    void on_key_poll(sim::Machine& machine, bool /*blocking*/) override {
        while (!steps_.empty() && steps_.front().action) {
            // Copied out first, because pop_front destroys the step that owns the function.
            const auto action = steps_.front().action;
            steps_.pop_front();
            action(pc_);
        }
        // Tested after the loop, so actions at the end of the list still run before the run ends.
        if (steps_.empty()) throw KeysRanOut{};
        sim::type_key(machine, steps_.front().key);
        steps_.pop_front();
    }

    void on_time(sim::Machine& machine) override {
        if (machine.now_ps() > limit_ps_) throw TimeLimitReached{};
    }

private:
    sim::SimulatedPc& pc_;
    std::deque<Step> steps_;
    uint64_t limit_ps_;
};

}  // namespace

Step key(sim::KeyStroke stroke) {
    return Step{stroke, {}};
}

Step at_key_wait(std::function<void(sim::SimulatedPc&)> action) {
    return Step{{}, std::move(action)};
}

RunResult run_system(sim::SimulatedPc& pc, const std::vector<std::string>& arguments,
                     const std::vector<Step>& steps, uint64_t virtual_limit_ps) {
    sim::Machine& machine = pc.machine;
    const uint64_t start_ps = machine.now_ps();
    // The limit is a point on the machine's clock: a run starting at 5 s with 60 s allowed stops
    // once past 65 s.
    StepFeeder feeder(pc, steps, start_ps + virtual_limit_ps);
    machine.set_key_feeder(&feeder);
    machine.set_time_observer(&feeder, kTimeCheckIntervalPs);
    std::vector<const char*> argv{"KORVEDIA"};
    for (const auto& argument : arguments) argv.push_back(argument.c_str());
    RunResult result;
    const sim_pc::AttachedMachine attached(&pc);
    try {
        korvedia_main(static_cast<int>(argv.size()), argv.data());
        // A plain return counts as a fault, since a program exit arrives as ProcessEnded.
        result.end = RunEnd::MachineFaulted;
        result.fault = "korvedia_main returned";
    } catch (const sim_pc::ProcessEnded& ended) {
        result.end = RunEnd::Exited;
        result.exit_code = ended.exit_code;
    } catch (const KeysRanOut&) {
        result.end = RunEnd::KeysRanOut;
    } catch (const TimeLimitReached&) {
        result.end = RunEnd::TimeLimit;
    } catch (const sim_pc::MachineFaulted& fault) {
        result.end = RunEnd::MachineFaulted;
        result.fault = fault.description;
    }
    result.virtual_ps = machine.now_ps() - start_ps;
    machine.set_time_observer(nullptr, 0);
    machine.set_key_feeder(nullptr);
    return result;
}

}  // namespace fuzz
