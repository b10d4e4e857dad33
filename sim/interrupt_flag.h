// The processor's interrupt flag and the timer tick the 8259 holds for it.
//
// The timer tick (IRQ 0 from PIT channel 0) is taken at once while the flag
// is on; one that falls due while it is off waits, like the 8259's request
// latch, until the flag is on again. IRQ 0 is edge-triggered: the 8259
// latches one request while the processor has interrupts off; further edges
// before it is taken are lost.
//
// The program's CLI and STI (off, on) are reported to the port tracer; the
// firmware's own changes inside a call are not. Only the flag lives here:
// the board (sim/machine.h) counts the tick the flag lets through.
#pragma once

#include <cstdint>

#include "sim/port_tracer.h"
#include "sim/virtual_clock.h"

namespace sim {

// Who counts a timer tick once the processor takes it.
class TimerTickSink {
public:
    virtual ~TimerTickSink() = default;
    virtual void service_timer_tick() = 0;
};

class InterruptFlag {
public:
    InterruptFlag(const VirtualClock& clock, TimerTickSink& ticks)
        : clock_(&clock), ticks_(&ticks) {}

    // The program's CLI and STI; a change is reported to the tracer.
    // Both run around every controller register access: without a tracer
    // they are a store and two tests.
    void off() {
        enabled_ = false;
        if (tracer_ != nullptr) trace();
    }
    void on() {
        enabled_ = true;
        if (tick_pending_) take_pending_tick();
        if (tracer_ != nullptr) trace();
    }
    bool enabled() const { return enabled_; }
    // The flag as the firmware sets it inside a call (the BIOS waiting for
    // a key with interrupts on), unreported: it is not the program's. On,
    // it takes the tick the 8259 held.
    void set_in_firmware(bool enabled) {
        enabled_ = enabled;
        if (enabled && tick_pending_) take_pending_tick();
    }
    bool tick_pending() const { return tick_pending_; }

    // A rising edge of IRQ 0: taken now, or held until the flag is on.
    void request_timer_tick() {
        if (enabled_) {
            ticks_->service_timer_tick();
        } else {
            tick_pending_ = true;
        }
    }
    // The tracer hears of changes from the flag as it is now.
    void set_tracer(PortTracer* tracer) {
        tracer_ = tracer;
        traced_ = enabled_;
    }

private:
    void take_pending_tick() {
        tick_pending_ = false;
        ticks_->service_timer_tick();
    }
    // Tells the tracer of a change of the flag since it last heard of it.
    void trace() {
        if (enabled_ == traced_) return;
        traced_ = enabled_;
        tracer_->on_interrupt_flag(clock_->now_ps(), enabled_);
    }

    const VirtualClock* clock_;
    TimerTickSink* ticks_;
    PortTracer* tracer_ = nullptr;
    bool enabled_ = true;
    bool tick_pending_ = false;
    bool traced_ = true;  // the flag as the tracer last heard of it
};

}  // namespace sim
