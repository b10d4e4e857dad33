// A whole Adaptor Tests run on the default machine, as menu item 2 makes it
// (the wait screen aside): the unit detection again, the record check and
// the test sequence. Each run gets a freshly built PC brought up as start-up
// leaves it; only the three operations are timed. The counters give the
// virtual time the run models, how many times faster than that the host
// runs it and the host time per port access. A second benchmark sets the
// run against itself made access by access and traced, in the same
// iterations.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_machine.h"
#include "diagnostics/test_verdicts.h"
#include "eeprom/adaptor_record.h"
#include "host/trace_file.h"

namespace bench {
namespace {

// The run menu item 2 makes once the adaptor answers; false when it did
// not, or when a sound adaptor did not pass every test.
bool run_item_two() {
    if (detect_unit() == 0) return false;
    check_record();
    run_adaptor_tests();
    return record_valid == 1 && test_verdicts.ram_test == RamPass32K &&
           test_verdicts.bidirectional == PortBidirectional &&
           test_verdicts.nic_loopback == LoopbackPass && test_verdicts.sni_loopback == LoopbackPass;
}

void BM_AdaptorTestsRun(benchmark::State& state, const char* preset_name) {
    uint64_t accesses_per_run = 0;
    {
        LinkedPc pc(preset_name);
        bool passed = false;
        accesses_per_run = pc.count_port_accesses([&] { passed = run_item_two(); });
        if (!passed) {
            state.SkipWithError("the adaptor tests did not pass on a sound adaptor");
            return;
        }
    }
    double host_s = 0;
    double modelled_s = 0;
    for (auto _ : state) {
        LinkedPc pc(preset_name);
        const uint64_t start_ps = pc.machine().now_ps();
        const HostClock::time_point start = HostClock::now();
        const bool passed = run_item_two();
        const HostClock::time_point end = HostClock::now();
        if (!passed) {
            state.SkipWithError("the adaptor tests did not pass");
            return;
        }
        const double seconds = seconds_between(start, end);
        state.SetIterationTime(seconds);
        host_s += seconds;
        modelled_s += virtual_seconds(pc.machine().now_ps() - start_ps);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["virtual_s"] = modelled_s / runs;
    state.counters["virtual_per_host"] = modelled_s / host_s;
    state.counters["port_accesses_per_run"] = static_cast<double>(accesses_per_run);
    state.counters["port_accesses_per_s"] = static_cast<double>(accesses_per_run) * runs / host_s;
    state.counters["ns_per_access"] = host_s * 1e9 / (static_cast<double>(accesses_per_run) * runs);
}
BENCHMARK_CAPTURE(BM_AdaptorTestsRun, default, "default")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Apply(add_extremes);

// One run on a fresh PC with `tracer` attached (none: as the program runs
// it), its host seconds; 0 when the tests did not pass.
double timed_run(sim::PortTracer* tracer) {
    LinkedPc pc("default");
    pc.machine().set_port_tracer(tracer);
    const HostClock::time_point start = HostClock::now();
    const bool passed = run_item_two();
    const HostClock::time_point end = HostClock::now();
    return passed ? seconds_between(start, end) : 0;
}

// The run three ways in each iteration, so that all three meet the same
// noise of the machine: as the program runs it (wait loops in one clock
// step), access by access (a counting tracer makes the machine dispatch
// every access alone) and traced into /dev/null (the trace file's lines
// and writes). The counters are the second and third against the first;
// the iteration time is the first.
void BM_AdaptorTestsRatios(benchmark::State& state) {
    double plain_s = 0;
    double single_s = 0;
    double traced_s = 0;
    for (auto _ : state) {
        const double plain = timed_run(nullptr);
        PortCounter counter;
        const double single = timed_run(&counter);
        std::string error;
        std::unique_ptr<host::TraceFile> trace = host::TraceFile::open("/dev/null", error);
        const double traced = trace ? timed_run(trace.get()) : 0;
        if (plain == 0 || single == 0 || traced == 0) {
            state.SkipWithError("the adaptor tests did not pass, or /dev/null cannot be written");
            return;
        }
        state.SetIterationTime(plain);
        plain_s += plain;
        single_s += single;
        traced_s += traced;
    }
    state.counters["access_by_access_per_one_step"] = single_s / plain_s;
    state.counters["traced_per_untraced"] = traced_s / plain_s;
}
BENCHMARK(BM_AdaptorTestsRatios)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Apply(add_extremes);

}  // namespace
}  // namespace bench
