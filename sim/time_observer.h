// The host's view of virtual time as it passes.
#pragma once

namespace sim {

class Machine;

// Called as virtual time passes, at most once per `interval_ps` of virtual
// time; the terminal view paces virtual time to real time from here.
class TimeObserver {
public:
    virtual ~TimeObserver() = default;
    virtual void on_time(Machine& machine) = 0;
};

}  // namespace sim
