// Simulated port accesses per second through the whole stack: the system's
// write_register and read_register, the PC services of the simulated PC,
// the machine's port space, the parallel port and the adaptor's link logic
// and controller. The default machine's adaptor answers in link mode 1
// (Type I, paced by port-61h delay reads), the type2 machine's in link
// mode 2. Each access is counted in a calibration pass with a counting
// tracer; the timed loop runs without one, as a run without --trace does.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench_machine.h"
#include "host/trace_file.h"
#include "link/controller_registers.h"
#include "platform/pc.h"
#include "platform/pc_constants.h"

namespace bench {
namespace {

// BNRY: a page-0 register that reads back what was written and starts
// nothing in the controller.
constexpr uint8_t kQuietRegister = kRegBoundary;
constexpr int kCalibrationExchanges = 256;

enum class Exchange { Write, Read };
enum class Tracing { Off, Counting, TraceFile };

void exchange(Exchange kind, uint8_t value) {
    if (kind == Exchange::Write) {
        write_register(kQuietRegister, value);
    } else {
        benchmark::DoNotOptimize(read_register(kQuietRegister));
    }
}

void register_exchanges(benchmark::State& state, const char* preset_name, Exchange kind,
                        Tracing tracing) {
    LinkedPc pc(preset_name);
    if (!pc.found()) {
        state.SkipWithError("the adaptor was not found");
        return;
    }
    const uint64_t calibration_accesses = pc.count_port_accesses([&] {
        for (int i = 0; i < kCalibrationExchanges; ++i) exchange(kind, static_cast<uint8_t>(i));
    });
    const double accesses_per_exchange =
        static_cast<double>(calibration_accesses) / kCalibrationExchanges;

    PortCounter counter;
    std::unique_ptr<host::TraceFile> trace_file;
    if (tracing == Tracing::Counting) pc.machine().set_port_tracer(&counter);
    if (tracing == Tracing::TraceFile) {
        std::string error;
        trace_file = host::TraceFile::open("/dev/null", error);
        if (!trace_file) {
            state.SkipWithError(error.c_str());
            return;
        }
        pc.machine().set_port_tracer(trace_file.get());
    }

    const uint64_t start_ps = pc.machine().now_ps();
    uint8_t value = 0;
    for (auto _ : state) exchange(kind, value++);
    const uint64_t virtual_ps = pc.machine().now_ps() - start_ps;
    pc.machine().set_port_tracer(nullptr);

    const double exchanges = static_cast<double>(state.iterations());
    state.counters["accesses_per_exchange"] = accesses_per_exchange;
    state.counters["port_accesses"] =
        benchmark::Counter(exchanges * accesses_per_exchange, benchmark::Counter::kIsRate);
    // Virtual time the exchanges model, per exchange, in microseconds.
    state.counters["virtual_us"] = virtual_seconds(virtual_ps) * 1e6 / exchanges;
}

void BM_WriteRegister(benchmark::State& state, const char* preset_name) {
    register_exchanges(state, preset_name, Exchange::Write, Tracing::Off);
}
void BM_ReadRegister(benchmark::State& state, const char* preset_name) {
    register_exchanges(state, preset_name, Exchange::Read, Tracing::Off);
}
BENCHMARK_CAPTURE(BM_WriteRegister, Mode1_default, "default")->Apply(add_extremes);
BENCHMARK_CAPTURE(BM_ReadRegister, Mode1_default, "default")->Apply(add_extremes);
BENCHMARK_CAPTURE(BM_WriteRegister, Mode2_type2, "type2")->Apply(add_extremes);
BENCHMARK_CAPTURE(BM_ReadRegister, Mode2_type2, "type2")->Apply(add_extremes);

// The price of tracing: the same reads with a tracer that only counts
// (the cost of the hook itself) and with the --trace file writer formatting
// every access into /dev/null. The untraced figures above are the baseline.
void BM_ReadRegisterTraced(benchmark::State& state, const char* preset_name, Tracing tracing) {
    register_exchanges(state, preset_name, Exchange::Read, tracing);
}
BENCHMARK_CAPTURE(BM_ReadRegisterTraced, Mode1_default_Counting, "default", Tracing::Counting)
    ->Apply(add_extremes);
BENCHMARK_CAPTURE(BM_ReadRegisterTraced, Mode1_default_TraceFile, "default", Tracing::TraceFile)
    ->Apply(add_extremes);
BENCHMARK_CAPTURE(BM_ReadRegisterTraced, Mode2_type2_Counting, "type2", Tracing::Counting)
    ->Apply(add_extremes);
BENCHMARK_CAPTURE(BM_ReadRegisterTraced, Mode2_type2_TraceFile, "type2", Tracing::TraceFile)
    ->Apply(add_extremes);

// The floor under every exchange: one delay read (IN from port 61h) through
// the PC services and the machine's port space.
void BM_DelayRead(benchmark::State& state) {
    LinkedPc pc("default");
    for (auto _ : state) benchmark::DoNotOptimize(inb(kSystemControlPort));
    state.counters["port_accesses"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DelayRead)->Apply(add_extremes);

}  // namespace
}  // namespace bench
