// The simulated PC's main board: memory, virtual clock and the built-in
// devices (PIT, system control port, CRT controller), with its parts in
// headers of their own: the port space (sim/port_space.h), what answers
// each interrupt vector (sim/interrupt_table.h), the memory's busy-wait
// detector (sim/memory_poll.h), the interrupt flag with the tick the 8259
// holds (sim/interrupt_flag.h) and the records of processor time
// (sim/cycle_cost.h).
//
// A Machine is a plain object; a test makes a fresh one. On its own it is a
// board with empty ROM: the BIOS and DOS (sim/firmware/) install their
// power-on state and their service routines into it, and the simulated PC
// (sim/simulated_pc.h) puts the two together, with the state of the program
// DOS runs beside the board (sim/firmware/dos_process.h). The keyboard
// BIOS types into the ring in memory (sim/firmware/bios_keyboard.h); the
// board only carries the key feeder it asks. It never calls the system
// under src/, never prints and never exits. Faults are recorded in the fault
// log and reported through return values.
//
// Time: every port access costs one bus cycle (config.pc.bus_access_ps) and
// the few processor clocks of its IN or OUT instruction; every
// processor-level sequence costs its clock count at cpu_clock_hz. The timer
// tick (IRQ 0 from PIT channel 0) increments the BIOS tick count at 0040:006C
// once the interrupt flag lets it through (sim/interrupt_flag.h).
//
// Busy waits cost no host time: when the processor polls a memory location
// (sim/memory_poll.h), the clock jumps to the next event (the next timer
// tick or a device's next_event_ps). Port reads never skip time:
// the adaptor link counts repeated reads of port 61h as fixed one-bus-cycle
// delays, and the retrace polls of the display status register are bounded
// by one scan line. Their wait loops (repeat_in, in_until) are charged in
// one step instead, read for read the time the loop takes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/cpu_registers.h"
#include "sim/cycle_cost.h"
#include "sim/devices/bios_data_area.h"
#include "sim/devices/calendar.h"
#include "sim/devices/crt_controller.h"
#include "sim/devices/pit_8254.h"
#include "sim/devices/system_control_port.h"
#include "sim/fault.h"
#include "sim/interrupt_flag.h"
#include "sim/interrupt_table.h"
#include "sim/key_feeder.h"
#include "sim/key_stroke.h"
#include "sim/machine_config.h"
#include "sim/memory_poll.h"
#include "sim/port_space.h"
#include "sim/port_tracer.h"
#include "sim/time_observer.h"
#include "sim/virtual_clock.h"
#include "sim/zeroed_array.h"

namespace sim {

class Machine : private PitObserver, private TimerTickSink {
public:
    explicit Machine(const MachineConfig& config);
    ~Machine() override;
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    const MachineConfig& config() const { return config_; }

    // --- Memory (1 MB, real-mode addresses, wrapping at 1 MB) ---
    // The processor's accesses: each costs a memory move's clocks and feeds
    // the busy-wait detector. Writes to the ROM (F0000h up) are ignored.
    uint8_t read_byte(uint16_t segment, uint16_t offset);
    uint16_t read_word(uint16_t segment, uint16_t offset);
    void write_byte(uint16_t segment, uint16_t offset, uint8_t value);
    void write_word(uint16_t segment, uint16_t offset, uint16_t value);
    // Direct view of memory for the host and for device models (snapshots,
    // terminal view, set-up of resident software); it costs no virtual time,
    // updates nothing and may write the ROM.
    const uint8_t* memory() const { return memory_.get(); }
    uint8_t* memory() {
        memory_written_ = true;
        return memory_.get();
    }
    // Every byte back to zero, as at power-on. A machine's memory starts as
    // zeroes; while nothing could have written it since (no write_byte or
    // write_word, no writable view handed out) it is left alone, so that the
    // host does not fault in all its pages.
    void clear_memory();
    static uint32_t linear_address(uint16_t segment, uint16_t offset) {
        return ((static_cast<uint32_t>(segment) << 4) + offset) & kAddressMask;
    }

    // --- Ports ---
    uint8_t in(uint16_t port) {
        const uint8_t value = read_port_traced(port);
        advance_ps(port_access_ps_);
        return value;
    }
    // A word through the port pair at `port`, low byte first: in one bus
    // cycle where the processor's bus takes the word at once (`one_cycle`:
    // a 16-bit bus at an even port), else in two; the processor's share of
    // the instruction is paid once either way.
    uint16_t in_word(uint16_t port, bool one_cycle) {
        const uint8_t low = read_port_traced(port);
        if (!one_cycle) advance_ps(bus_access_ps_);
        const uint8_t high = read_port_traced(static_cast<uint16_t>(port + 1));
        advance_ps(port_access_ps_);
        return static_cast<uint16_t>(low | (high << 8));
    }
    void out_word(uint16_t port, uint16_t value, bool one_cycle) {
        write_port_traced(port, static_cast<uint8_t>(value));
        if (!one_cycle) advance_ps(bus_access_ps_);
        write_port_traced(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
        advance_ps(port_access_ps_);
    }
    void out(uint16_t port, uint8_t value) {
        write_port_traced(port, value);
        advance_ps(port_access_ps_);
    }
    // What one IN or OUT takes: the bus cycle and the processor's share.
    uint64_t port_access_ps() const { return port_access_ps_; }
    // Wait loops of reads whose every outcome the model knows at once:
    // `count` reads of `port`, their values thrown away (the adaptor link's
    // delay reads of port 61h), and reads of `port` until the bits of `mask`
    // are not all clear (`until_set`) or all clear (the retrace waits), which
    // returns the last value read. Both make the reads in() would make, at
    // the same virtual times, with the timer ticks and the time observer run
    // after the same read, and leave the clock where the loop leaves it.
    // Without a tracer, on a port whose device says its reads change
    // nothing, each stretch up to the next due event is charged in one
    // clock step; with a tracer every read is dispatched and traced.
    void repeat_in(uint16_t port, uint32_t count);
    uint8_t in_until(uint16_t port, uint8_t mask, bool until_set);
    // Which device answers each port (devices attach and detach here).
    PortSpace& ports() { return ports_; }

    // --- Processor ---
    // The interrupt flag (CLI, STI) and the timer tick the 8259 holds for it.
    InterruptFlag& interrupt_flag() { return interrupt_flag_; }
    // Processor cycles at the machine's clock, cpu_clock_hz (timed sequences).
    void spend_cycles(uint64_t cycles);
    // A fixed clock count split once at the machine's clock
    // (sim/cycle_cost.h): spend() adds what spend_cycles(count) would.
    CycleCost cycle_cost(uint64_t cycles) const;
    void spend(const CycleCost& cost);
    // The wait loops above as the interpreter meets them in a program's code:
    // each pass spends `between` (the clocks of the loop's other
    // instructions) and then reads `port`, for `max_passes` passes or until
    // a read's bits of `mask` are not all clear (`until_set`) or all clear;
    // a `mask` of 0 never stops the loop early. `value` is the read just
    // before the loop. The reads, the virtual times and the events run on
    // the way are those of spend() and in() pass by pass; without a tracer,
    // the passes whose reads the device's hints answer and before which
    // nothing falls due are charged in one clock step.
    PacedReads paced_reads(uint16_t port, const CycleCost& between, uint32_t max_passes,
                           uint8_t mask, bool until_set, uint8_t value);
    // The processor has done something other than read memory (a timed
    // sequence, a service call): a poll of a memory location is broken off.
    void break_memory_poll() { poll_.break_off(); }

    // --- Interrupt vectors, and what answers each in the simulator ---
    FarPointer vector(uint8_t number) const;
    void set_vector(uint8_t number, uint16_t segment, uint16_t offset);
    // The hooks of resident software and the firmware routines.
    InterruptTable& interrupt_table() { return interrupt_table_; }
    const InterruptTable& interrupt_table() const { return interrupt_table_; }

    // --- Time ---
    VirtualClock& clock() { return clock_; }
    const VirtualClock& clock() const { return clock_; }
    uint64_t now_ps() const { return clock_.now_ps(); }
    // Moves time forward to the next event any device has scheduled (used by
    // busy-wait skipping and by a blocking key read with nothing to deliver).
    void skip_to_next_event();
    // When the next timer tick or time observer call falls due.
    uint64_t next_due_ps() const { return next_due_ps_; }
    // Advances virtual time, running the timer ticks and the time observer
    // that fall due on the way.
    void advance_ps(uint64_t delta_ps) {
        clock_.advance_ps(delta_ps);
        if (clock_.now_ps() >= next_due_ps_) run_due_events();
    }
    // The date and time of the machine's clock: power-on time plus virtual time.
    CalendarInstant calendar_now() const;
    uint32_t tick_count() const;  // the BIOS tick count at 0040:006C

    // --- Keyboard (the keyboard BIOS types into the ring: sim/firmware/bios_keyboard.h) ---
    void set_key_feeder(KeyFeeder* feeder) { key_feeder_ = feeder; }
    KeyFeeder* key_feeder() const { return key_feeder_; }
    void set_time_observer(TimeObserver* observer, uint64_t interval_ps);
    PortTracer* port_tracer() const { return tracer_; }
    void set_port_tracer(PortTracer* tracer) {
        tracer_ = tracer;
        interrupt_flag_.set_tracer(tracer);
    }

    // --- Built-in devices ---
    Pit8254& pit() { return pit_; }
    CrtController& crtc() { return crtc_; }
    // Port 61h, and through it the speaker and its beeps.
    const SystemControlPort& system_port() const { return system_port_; }

    // --- Faults ---
    const std::vector<Fault>& faults() const { return faults_; }
    void record_fault(FaultKind kind, std::string description);
    void clear_faults() { faults_.clear(); }

private:
    // One byte through the port dispatch, traced, its time not yet spent.
    uint8_t read_port_traced(uint16_t port) {
        poll_.break_off();
        const uint8_t value = device_at(port).read_port(port);
        if (tracer_ != nullptr) tracer_->on_port_access(clock_.now_ps(), false, port, value);
        return value;
    }
    void write_port_traced(uint16_t port, uint8_t value) {
        poll_.break_off();
        device_at(port).write_port(port, value);
        if (tracer_ != nullptr) tracer_->on_port_access(clock_.now_ps(), true, port, value);
    }
    PortDevice& device_at(uint16_t port) const { return ports_.device_at(port); }

    void on_pit_changed(uint8_t channel) override;
    void run_due_events();
    // How many port accesses from now reach the next due event, the last of
    // them the one whose clock step gets there (at least 1).
    uint64_t accesses_before_due() const;
    uint32_t passes_in_one_step(uint16_t port, const CycleCost& between, uint32_t max_passes,
                                uint8_t mask, bool until_set, PacedReads& reads);
    void update_next_due();
    void service_timer_tick() override;
    // A processor read of memory about to be made: charges it and skips a
    // polling loop's wait; the key for noting the value it gives.
    uint64_t memory_read_key(uint32_t address, bool word);

    MachineConfig config_;
    ZeroedArray<uint8_t> memory_;
    bool memory_written_ = false;  // set by every way a write can reach memory_
    VirtualClock clock_{};
    PortSpace ports_;
    Pit8254 pit_;
    SystemControlPort system_port_;
    CrtController crtc_;

    uint64_t bus_access_ps_ = 0;
    uint64_t port_access_ps_ = 0;   // bus cycle + port_instruction_cycles
    uint32_t hz_ = 1;               // processor clock
    uint64_t cycle_remainder_ = 0;  // ps x Hz carried between spend_cycles calls
    // The sequence the system runs most: a memory move (every peek and poke).
    CycleCost memory_access_cost_;
    PortTracer* tracer_ = nullptr;
    KeyFeeder* key_feeder_ = nullptr;
    TimeObserver* time_observer_ = nullptr;
    uint64_t observer_interval_ps_ = 0;
    uint64_t next_observer_ps_ = UINT64_MAX;
    bool in_observer_ = false;

    uint64_t next_due_ps_ = UINT64_MAX;   // min of the two below
    uint64_t next_tick_ps_ = UINT64_MAX;  // next rising edge of channel 0
    InterruptFlag interrupt_flag_;
    MemoryPoll poll_;

    InterruptTable interrupt_table_;

    std::vector<Fault> faults_;
};

}  // namespace sim
