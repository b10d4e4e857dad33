// The whole program headless, from key scripts: start-up to the menu's
// first key poll on the default machine, and an EEPROM correction on the
// corrupt-eeprom machine. Each run builds its PC afresh (not timed); the
// host time is taken between the moments the scripts mark, and the
// counters give the virtual time of the same stretch.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_machine.h"
#include "support/system_harness.h"

namespace bench {
namespace {

using test_support::check;
using test_support::key;
using test_support::Step;
namespace keys = test_support::keys;

// A moment of a run: host and virtual time together.
struct Mark {
    HostClock::time_point host{};
    uint64_t virtual_ps = 0;
};

Step mark(Mark& out) {
    return check([&out](sim::Machine& machine) {
        out.host = HostClock::now();
        out.virtual_ps = machine.now_ps();
    });
}

// Host and virtual time over the iterations, into the counters.
struct Stretch {
    double host_s = 0;
    double virtual_s = 0;
    void add(benchmark::State& state, const Mark& from, const Mark& to) {
        const double host = seconds_between(from.host, to.host);
        state.SetIterationTime(host);
        host_s += host;
        virtual_s += virtual_seconds(to.virtual_ps - from.virtual_ps);
    }
    void report(benchmark::State& state) const {
        state.counters["virtual_s"] = virtual_s / static_cast<double>(state.iterations());
        state.counters["virtual_per_host"] = virtual_s / host_s;
    }
};

bool menu_shown(const sim::Machine& machine) {
    return test_support::read_screen(machine).text(6, 55, 13) == "Adaptor Tests";
}

void BM_StartupToMenu(benchmark::State& state) {
    const sim::MachineConfig config = preset("default");
    Stretch stretch;
    for (auto _ : state) {
        test_support::SystemRun run(config);
        Mark poll;
        bool menu = false;
        const Mark start{HostClock::now(), run.machine().now_ps()};
        run.run({}, {mark(poll), check([&](sim::Machine& m) { menu = menu_shown(m); })});
        if (!menu) {
            state.SkipWithError("the first key poll was not the menu's");
            return;
        }
        stretch.add(state, start, poll);
    }
    stretch.report(state);
}
BENCHMARK(BM_StartupToMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Apply(add_extremes);

// From the menu to "EEPROM has been corrected.": Adaptor Data (item 4) on a
// corrupt record, Enter at the message, the six digits of the label and
// Enter; the EEPROM is erased, written word by word with its write waits,
// and read back.
std::vector<Step> correction_script(Mark& menu, Mark& corrected, bool& done) {
    const sim::KeyStroke digits[] = {
        {0x02, '1'}, {0x02, '1'}, {0x06, '5'}, {0x03, '2'}, {0x0B, '0'}, {0x04, '3'},
    };
    std::vector<Step> steps = {mark(menu), key(keys::Right), key(keys::Down), key(keys::Enter),
                               key(keys::Enter)};
    for (const sim::KeyStroke& digit : digits) steps.push_back(key(digit));
    steps.push_back(key(keys::Enter));
    steps.push_back(mark(corrected));
    steps.push_back(check([&done](sim::Machine& m) {
        done = test_support::read_screen(m).text(16, 13, 26) == "EEPROM has been corrected.";
    }));
    for (const sim::KeyStroke& k : {keys::Space, keys::Esc, keys::Esc}) steps.push_back(key(k));
    return steps;
}

void BM_EepromCorrection(benchmark::State& state) {
    const sim::MachineConfig config = preset("corrupt-eeprom");
    Stretch stretch;
    for (auto _ : state) {
        test_support::SystemRun run(config);
        Mark menu;
        Mark corrected;
        bool done = false;
        const test_support::RunResult result =
            run.run({}, correction_script(menu, corrected, done));
        if (!done || !result.ended) {
            state.SkipWithError("the correction did not finish");
            return;
        }
        stretch.add(state, menu, corrected);
    }
    stretch.report(state);
}
BENCHMARK(BM_EepromCorrection)->UseManualTime()->Unit(benchmark::kMillisecond)->Apply(add_extremes);

}  // namespace
}  // namespace bench
