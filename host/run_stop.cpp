#include "host/run_stop.h"

#include <signal.h>

namespace host {
namespace {

volatile sig_atomic_t received_signal = 0;

void note_signal(int number) {
    received_signal = number;
}

// SIGQUIT too: its default would dump core and leave the terminal raw.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kStopSignalCount = sizeof kStopSignals / sizeof kStopSignals[0];
struct sigaction previous_actions[kStopSignalCount];

}  // namespace

StopSignals::StopSignals() {
    // A signal noted during an earlier run must not stop this one.
    received_signal = 0;
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kStopSignalCount; ++i)
        sigaction(kStopSignals[i], &action, &previous_actions[i]);
}

StopSignals::~StopSignals() {
    for (int i = 0; i < kStopSignalCount; ++i)
        sigaction(kStopSignals[i], &previous_actions[i], nullptr);
    // The run that caught the signal is over; what runs next in the
    // process (a test's next run) starts without it.
    received_signal = 0;
}

int stop_signal_received() {
    return received_signal;
}

void check_stop_signal() {
    if (received_signal != 0) throw RunInterrupted{received_signal};
}

}  // namespace host
