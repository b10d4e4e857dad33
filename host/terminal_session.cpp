#include "host/terminal_session.h"

#include <signal.h>

#include "host/run_stop.h"
#include "sim/firmware/bios_keyboard.h"

namespace host {
namespace {

constexpr uint64_t kNsPerMs = 1000000;
// At most about 60 pictures a second.
constexpr uint64_t kFrameIntervalNs = 16666667;
// A key poll this soon after the previous one is the system's key loop
// spinning: the person is being waited for, so the host idles too.
constexpr uint64_t kKeyLoopPs = 2000000000;  // 2 ms of virtual time
// How long one idle wait for a key lasts before the machine runs on.
constexpr int kIdleSliceMs = 10;
constexpr size_t kTypeAheadKeys = 15;
// While the system computes, the terminal is looked at this often.
constexpr uint64_t kInputCheckNs = 5000000;  // 5 ms

}  // namespace

TerminalSession::TerminalSession(TerminalView& view, bool paced)
    : view_(view), paced_(paced), pacer_([this] { return real_now_ns(); }) {}

uint64_t TerminalSession::real_now_ns() const {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

void TerminalSession::type_ahead(sim::KeyStroke key) {
    // The BIOS buffer holds 15 keys and beeps at the sixteenth; keys typed
    // ahead wait here in the same number.
    if (keys_.size() >= kTypeAheadKeys) {
        view_.ring_bell();
        return;
    }
    keys_.push_back(key);
}

std::optional<TerminalInput> TerminalSession::read_following(bool wait) {
    // The bytes of one sequence come together: the escape delay is the
    // longest gap between them.
    return view_.read_input(wait ? view_.escape_delay_ms() : 0);
}

void TerminalSession::queue(TerminalInput input) {
    // A loop rather than a call for what an Esc leaves over: a flood of Esc
    // characters must not deepen the stack.
    std::optional<TerminalInput> next = input;
    while (next) {
        MappedKey mapped = map_terminal_key(*next);
        next.reset();
        if (mapped.action == TerminalKeyAction::Escape) {
            // An Esc that ncurses matched to no key: Esc itself, Alt with a
            // key, or a sequence it does not know, which is taken whole.
            const EscapeResult after =
                read_after_escape([this](bool wait) { return read_following(wait); });
            mapped = after.key;
            next = after.left_over;
        }
        deliver(mapped);
    }
}

void TerminalSession::deliver(const MappedKey& mapped) {
    switch (mapped.action) {
        case TerminalKeyAction::Key:
        case TerminalKeyAction::Escape:
            // A key pressed while the terminal is too small to show the
            // screen would act on a screen nobody sees: it is refused.
            if (view_.shows_screen()) {
                type_ahead(mapped.key);
            } else {
                view_.ring_bell();
            }
            break;
        case TerminalKeyAction::Interrupt:
            throw RunInterrupted{SIGINT};
        case TerminalKeyAction::Quit:
            throw RunInterrupted{SIGQUIT};
        case TerminalKeyAction::Suspend:
            view_.suspend();
            shown_once_ = false;  // draw it all again once continued
            break;
        case TerminalKeyAction::Mouse:
            drop_mouse_report([this](bool wait) { return read_following(wait); },
                              view_.mouse_reports_sgr());
            break;
        case TerminalKeyAction::Resize:
            view_.note_resize();
            shown_once_ = false;  // draw again even if nothing changed
            // Keys typed ahead for a screen that is no longer in sight go.
            if (!view_.shows_screen()) keys_.clear();
            break;
        case TerminalKeyAction::Ignore:
            break;
    }
}

void TerminalSession::take_input(int timeout_ms) {
    auto input = view_.read_input(timeout_ms);
    while (input) {
        queue(*input);
        input = view_.read_input(0);
    }
}

void TerminalSession::render_if_due(sim::Machine& machine, bool force) {
    const uint64_t now = real_now_ns();
    if (!force && shown_once_ && now - last_render_ns_ < kFrameIntervalNs) return;
    const ScreenSnapshot screen = capture_screen(machine.memory());
    if (!shown_once_ || !screen.same_picture(shown_)) {
        view_.show(screen);
        shown_ = screen;
        shown_once_ = true;
    }
    last_render_ns_ = now;
    if (machine.system_port().beep_count() != beeps_heard_) {
        beeps_heard_ = machine.system_port().beep_count();
        view_.ring_bell();
    }
}

void TerminalSession::wait_until(sim::Machine& machine, uint64_t deadline_ns, bool until_key) {
    for (;;) {
        check_stop_signal();
        render_if_due(machine, false);
        const uint64_t now = real_now_ns();
        if (now >= deadline_ns || (until_key && !keys_.empty())) return;
        const uint64_t next_frame = last_render_ns_ + kFrameIntervalNs;
        uint64_t wait_ns = deadline_ns - now;
        if (next_frame > now && next_frame - now < wait_ns) wait_ns = next_frame - now;
        take_input(static_cast<int>((wait_ns + kNsPerMs - 1) / kNsPerMs));
    }
}

void TerminalSession::on_time(sim::Machine& machine) {
    check_stop_signal();
    const uint64_t now = real_now_ns();
    if (now - last_input_check_ns_ >= kInputCheckNs) {
        last_input_check_ns_ = now;
        take_input(0);
    }
    render_if_due(machine, false);
    if (!paced_) return;
    if (in_key_wait_ && !keys_.empty()) {
        // The person typed while the machine idled towards its next tick:
        // deliver now rather than finish the wait.
        pacer_.rebase(machine.now_ps());
        return;
    }
    const uint64_t delay = pacer_.delay_ns(machine.now_ps());
    if (delay == 0) return;
    wait_until(machine, real_now_ns() + delay, in_key_wait_);
    if (in_key_wait_ && !keys_.empty()) pacer_.rebase(machine.now_ps());
}

void TerminalSession::on_key_poll(sim::Machine& machine, bool blocking) {
    check_stop_signal();
    const uint64_t now_ps = machine.now_ps();
    const bool key_loop = polled_before_ && now_ps - last_poll_ps_ < kKeyLoopPs;
    polled_before_ = true;
    last_poll_ps_ = now_ps;

    take_input(0);
    if (keys_.empty() && (blocking || key_loop)) {
        // The system waits for the person: show the screen and idle until a
        // key comes or a slice has passed.
        render_if_due(machine, true);
        wait_until(machine, real_now_ns() + kIdleSliceMs * kNsPerMs, true);
    }
    if (!keys_.empty() && view_.shows_screen()) {
        sim::type_key(machine, keys_.front());
        keys_.pop_front();
        if (paced_) pacer_.rebase(machine.now_ps());
        if (!sim::keyboard_buffer_empty(machine) || !blocking) return;
        // A key this keyboard does not have stored nothing: wait on.
    }
    if (!blocking && !key_loop) return;
    // Let the machine's time go on as the person's does: a blocking read
    // must see time pass, and a key loop that also watches the timer tick
    // must see its ticks. Paced, on_time then waits for real time to reach
    // the next tick (or for a key).
    const bool behind = !paced_ || pacer_.delay_ns(machine.now_ps()) == 0;
    if (blocking || behind) {
        in_key_wait_ = true;
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{in_key_wait_};
        machine.skip_to_next_event();
    }
}

}  // namespace host
