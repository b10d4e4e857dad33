// The host's hand on the keyboard: asked when the program finds no key.
#pragma once

namespace sim {

class Machine;

// Called when the program looks for a key and the keyboard buffer is empty.
// `blocking` is true when the program waits for one (INT 16h AH=00h/10h,
// INT 21h AH=08h). The feeder may type keys, let time pass, or end the run by
// throwing (the host's choice; the machine itself never throws). A blocking
// call that returns having neither typed a key nor moved the clock means no
// key will ever come: the machine records a KeyboardStarved fault.
class KeyFeeder {
public:
    virtual ~KeyFeeder() = default;
    virtual void on_key_poll(Machine& machine, bool blocking) = 0;
};

}  // namespace sim
