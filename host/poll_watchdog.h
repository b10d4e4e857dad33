// The watchdog of a headless run: nobody watches the screen, so a system
// that reads no key for minutes of virtual time is stuck (waiting for a
// retrace, a timer or an adaptor that never answers) and the run would
// spin forever. The watchdog stands between the machine and the key
// script's feeder; when the stretch without a key read grows past the
// limit it watches the port reads for a moment and ends the run naming the
// port the system was polling.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "sim/machine.h"
#include "sim/machine_config.h"
#include "sim/virtual_clock.h"

namespace host {

// Thrown from the machine's time observer; ends the run with status 4.
struct MachineStalled {
    std::string description;  // "5 minutes of virtual time without a key read; ..."
};

// The longest stretch of virtual time a headless run may go without a key
// read. The slowest wait the system has, an Adaptor Tests run with three
// failed transmit waits, takes 68 s on a 4.77 MHz PC/XT; slower processors
// get proportionally longer.
constexpr uint64_t kStallLimitPs = 5 * 60 * sim::kPicosecondsPerSecond;  // 5 minutes
constexpr uint32_t kStallReferenceKhz = 4770;
uint64_t stall_limit_ps(const sim::PcConfig& pc);

class PollWatchdog final : public sim::KeyFeeder, public sim::TimeObserver, public sim::PortTracer {
public:
    // `keys` and `time` are the feeder's, called through; `tracer` is the
    // run's own port tracer (or nullptr), kept while the watchdog looks.
    PollWatchdog(sim::KeyFeeder& keys, sim::TimeObserver& time, sim::PortTracer* tracer,
                 uint64_t limit_ps)
        : keys_(keys), time_(time), tracer_(tracer), limit_ps_(limit_ps) {}

    void on_key_poll(sim::Machine& machine, bool blocking) override;
    // Throws MachineStalled once the look at the polled ports is done, and
    // RunTimeUsedUp when the run reaches the longest it may take.
    void on_time(sim::Machine& machine) override;
    void on_port_access(uint64_t time_ps, bool is_output, uint16_t port, uint8_t value) override;

private:
    void stop_looking(sim::Machine& machine);
    std::string polled_ports() const;

    sim::KeyFeeder& keys_;
    sim::TimeObserver& time_;
    sim::PortTracer* tracer_;
    uint64_t limit_ps_;
    uint64_t last_key_poll_ps_ = 0;
    bool looking_ = false;
    uint64_t look_start_ps_ = 0;
    struct PortReads {
        uint64_t count = 0;
        uint8_t last_value = 0;
    };
    std::map<uint16_t, PortReads> reads_;
};

}  // namespace host
