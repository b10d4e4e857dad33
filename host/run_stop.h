// How the host ends a run from inside the simulated machine: the key feeder
// or the time observer throws one of these, and the run function catches it
// where it called the system.
#pragma once

#include <string>

namespace host {

// The key script is used up while the system waits for a key.
struct ScriptExhausted {};

// Ctrl-C in the terminal, or SIGINT / SIGTERM / SIGHUP / SIGQUIT from outside.
struct RunInterrupted {
    int signal_number = 0;
};

// Catches SIGINT, SIGTERM, SIGHUP and SIGQUIT for the rest of the process (or until
// the guard goes) so that a run can end cleanly instead of dying at once.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
};

// The signal that asked the run to stop, or 0.
int stop_signal_received();
// Throws RunInterrupted when a stop signal arrived.
void check_stop_signal();

}  // namespace host
