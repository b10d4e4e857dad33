// The interactive run: joins the simulated PC to the terminal view. It is
// the machine's keyboard (terminal keys become PC keys, one each time the
// system looks for a key) and its clock watcher (paces virtual time to real
// time, shows the screen when video memory changed, rings the bell).
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>

#include "host/real_time_pacer.h"
#include "host/screen_snapshot.h"
#include "host/terminal_view.h"
#include "sim/simulated_pc.h"

namespace host {

class TerminalSession final : public sim::KeyFeeder, public sim::TimeObserver {
public:
    // `paced`: keep virtual time to real time (not with --fast).
    TerminalSession(TerminalView& view, bool paced);

    // Throws RunInterrupted on Ctrl-C or a stop signal.
    void on_key_poll(sim::Machine& machine, bool blocking) override;
    void on_time(sim::Machine& machine) override;

    // How often the machine calls on_time, in virtual time.
    static constexpr uint64_t kObserverIntervalPs = 2000000000;  // 2 ms

private:
    uint64_t real_now_ns() const;
    // Reads what the terminal has, waiting up to `timeout_ms` for the first.
    void take_input(int timeout_ms);
    void queue(TerminalInput input);
    // The next byte of a sequence already begun, waiting for it when `wait`.
    std::optional<TerminalInput> read_following(bool wait);
    void deliver(const MappedKey& mapped);
    void type_ahead(sim::KeyStroke key);
    void render_if_due(sim::Machine& machine, bool force);
    // Waits until `deadline_ns` of real time, showing the screen and taking
    // keys meanwhile; returns early when `until_key` and a key came.
    void wait_until(sim::Machine& machine, uint64_t deadline_ns, bool until_key);

    TerminalView& view_;
    const bool paced_;
    RealTimePacer pacer_;
    std::deque<sim::KeyStroke> keys_;
    ScreenSnapshot shown_{};
    bool shown_once_ = false;
    uint64_t last_render_ns_ = 0;
    uint64_t last_input_check_ns_ = 0;
    uint64_t beeps_heard_ = 0;
    uint64_t last_poll_ps_ = 0;
    bool polled_before_ = false;
    bool in_key_wait_ = false;
};

}  // namespace host
