/*
 * Ends a run whose key polls stop. Each time call measures the gap since the last poll; past the
 * limit, the watchdog takes the machine's port tracer slot and counts reads per port. A later time
 * call throws with the busiest port, unless a key poll comes first and cancels the look.
 */
#include "host/poll_watchdog.h"

#include <cstdio>

#include "host/run_time_limit.h"

namespace host {

uint64_t stall_limit_ps(const sim::PcConfig& pc) {
    const uint32_t khz = sim::cpu_clock_khz(pc);
    if (khz == 0 || khz >= kStallReferenceKhz) return kStallLimitPs;
    // Rounds the ratio up to a whole multiple: 4000 kHz gives 8769 / 4000 = 2, so 10 minutes.
    return kStallLimitPs * ((kStallReferenceKhz + khz - 1) / khz);
}

void PollWatchdog::on_key_poll(sim::Machine& machine, bool blocking) {
    last_key_poll_ps_ = machine.now_ps();
    // Comes before the forwarding call, which may throw, so the run's own tracer is back by then.
    if (looking_) stop_looking(machine);
    keys_.on_key_poll(machine, blocking);
}

void PollWatchdog::on_time(sim::Machine& machine) {
    time_.on_time(machine);
    const uint64_t now = machine.now_ps();
    if (now >= kMaxRunPs) throw RunTimeUsedUp{};
    if (!looking_) {
        if (now - last_key_poll_ps_ <= limit_ps_) return;
        // Past the limit: watch the port reads until the next call.
        looking_ = true;
        look_start_ps_ = now;
        reads_.clear();
        machine.set_port_tracer(this);
        return;
    }
    // Virtual time must move on first, or the look could end with no reads counted.
    if (now == look_start_ps_) return;
    const uint64_t minutes = (now - last_key_poll_ps_) / (60 * sim::kPicosecondsPerSecond);
    stop_looking(machine);
    throw MachineStalled{std::to_string(minutes) +
                         " minutes of virtual time without a key read; the utility " +
                         polled_ports()};
}

void PollWatchdog::on_port_access(uint64_t time_ps, bool is_output, uint16_t port, uint8_t value) {
    // Passed on before the output check, so the run's trace keeps writes too.
    if (tracer_ != nullptr) tracer_->on_port_access(time_ps, is_output, port, value);
    if (is_output) return;
    PortReads& reads = reads_[port];
    ++reads.count;
    reads.last_value = value;
}

void PollWatchdog::stop_looking(sim::Machine& machine) {
    looking_ = false;
    machine.set_port_tracer(tracer_);
}

// "was polling port 3DAh (4000 reads, the last 09h)", the most read port.
std::string PollWatchdog::polled_ports() const {
    const std::pair<const uint16_t, PortReads>* most = nullptr;
    for (const auto& entry : reads_) {
        // On equal counts the lowest port stays, as the map is ordered by port.
        if (most == nullptr || entry.second.count > most->second.count) most = &entry;
    }
    if (most == nullptr) return "read no port meanwhile (it computed or polled memory)";
    char text[96];
    std::snprintf(text, sizeof text, "was polling port %04Xh (%llu reads, the last %02Xh)",
                  most->first, static_cast<unsigned long long>(most->second.count),
                  most->second.last_value);
    return text;
}

}  // namespace host
