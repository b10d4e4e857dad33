// What the benchmarks share: a simulated PC with the system's services
// attached and the adaptor found on it, port tracers that count or drop
// accesses, and the conversions between virtual and host time.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "diagnostics/test_verdicts.h"
#include "link/adaptor_link.h"
#include "link/unit_detection.h"
#include "netdetect/network_info.h"
#include "platform/sim_pc.h"
#include "sim/machine.h"
#include "sim/simulated_pc.h"
#include "support/builtin_machine.h"
#include "survey/port_census.h"

namespace bench {

using HostClock = std::chrono::steady_clock;

inline double seconds_between(HostClock::time_point from, HostClock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

inline double virtual_seconds(uint64_t ps) {
    return static_cast<double>(ps) / static_cast<double>(sim::kPicosecondsPerSecond);
}

// With --benchmark_repetitions: the smallest and largest figure of the
// repetitions besides mean and median. On a shared machine the fastest
// repetition (min of a time, max of a rate) is the one least disturbed.
inline void add_extremes(benchmark::internal::Benchmark* b) {
    b->ComputeStatistics(
        "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
    b->ComputeStatistics(
        "max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}

using test_support::preset;

// Counts port accesses and does nothing else: the cheapest tracer there is,
// for the calibration passes and for the price of a tracer being set.
class PortCounter final : public sim::PortTracer {
public:
    void on_port_access(uint64_t, bool, uint16_t, uint8_t) override { ++accesses; }
    uint64_t accesses = 0;
};

// The PC of a preset with the system attached and the link brought up as
// start-up leaves it before the menu: ports counted, I/O delay calibrated,
// the adaptor found. No network software is taken to be loaded.
class LinkedPc {
public:
    explicit LinkedPc(const std::string& preset_name)
        : pc_(sim::build_simulated_pc(preset(preset_name))) {
        if (!pc_) throw std::runtime_error("preset " + preset_name + " cannot be built");
        sim_pc::attach_machine(pc_.get());
        network_info = NetworkInfo{};
        test_verdicts = TestVerdicts{};
        take_port_census();
        calibrate_io_delay();
        found_ = detect_unit() != 0;
    }
    ~LinkedPc() {
        pc_->machine.set_port_tracer(nullptr);
        sim_pc::attach_machine(nullptr);
    }
    LinkedPc(const LinkedPc&) = delete;
    LinkedPc& operator=(const LinkedPc&) = delete;

    bool found() const { return found_; }
    sim::Machine& machine() { return pc_->machine; }
    sim::SimulatedPc& pc() { return *pc_; }

    // Port accesses that `work` makes, counted by a tracer set for it alone.
    template <typename Work>
    uint64_t count_port_accesses(Work work) {
        PortCounter counter;
        pc_->machine.set_port_tracer(&counter);
        work();
        pc_->machine.set_port_tracer(nullptr);
        return counter.accesses;
    }

private:
    std::unique_ptr<sim::SimulatedPc> pc_;
    bool found_ = false;
};

}  // namespace bench
