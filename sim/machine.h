// The simulated PC: memory, port space, virtual clock, BIOS and DOS services.
//
// A Machine is a plain object; a test makes a fresh one. It models hardware
// and firmware only: it never calls the system under src/, never prints and
// never exits. Faults are recorded in the fault log and reported through
// return values.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/machine_config.h"
#include "sim/port_device.h"
#include "sim/virtual_clock.h"

namespace sim {

// The register record of a software interrupt, as the processor holds it.
struct CpuRegisters {
    uint16_t ax = 0;
    uint16_t bx = 0;
    uint16_t cx = 0;
    uint16_t dx = 0;
    uint16_t si = 0;
    uint16_t di = 0;
    uint16_t es = 0;
    bool carry = false;
};

// One key as the BIOS keyboard buffer of an enhanced (101/102-key) keyboard
// stores it: scan code in the high byte, character in the low byte (Home is
// 47E0h, keypad Enter E00Dh). The keyboard model turns it into what a
// standard keyboard would have stored when the machine has no enhanced one.
struct KeyStroke {
    uint8_t scan = 0;
    uint8_t character = 0;
};

// Called when the program looks for a key and the keyboard buffer is empty.
// `blocking` is true when the program waits for one (INT 16h AH=00h/10h,
// INT 21h AH=08h). The feeder may type keys, let time pass, or end the run by
// throwing (the host's choice; the machine itself never throws).
class KeyFeeder {
public:
    virtual ~KeyFeeder() = default;
    virtual void on_key_poll(class Machine& machine, bool blocking) = 0;
};

// Called as virtual time passes, at most once per `interval_ps` of virtual
// time; the terminal view paces virtual time to real time from here.
class TimeObserver {
public:
    virtual ~TimeObserver() = default;
    virtual void on_time(class Machine& machine) = 0;
};

// Called for every port access when tracing is on.
class PortTracer {
public:
    virtual ~PortTracer() = default;
    virtual void on_port_access(uint64_t time_ps, bool is_output, uint16_t port,
                                uint8_t value) = 0;
};

enum class FaultKind : uint8_t {
    EmptyInterruptVector,  // INT through 0000:0000 with no handler
    UnhandledService,      // a BIOS/DOS function the model does not provide
};

struct Fault {
    FaultKind kind = FaultKind::EmptyInterruptVector;
    uint64_t time_ps = 0;
    std::string description;
};

class Machine {
public:
    explicit Machine(const MachineConfig& config);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    const MachineConfig& config() const;

    // --- Memory (1 MB, real-mode addresses) ---
    uint8_t read_byte(uint16_t segment, uint16_t offset);
    uint16_t read_word(uint16_t segment, uint16_t offset);
    void write_byte(uint16_t segment, uint16_t offset, uint8_t value);
    void write_word(uint16_t segment, uint16_t offset, uint16_t value);
    // Direct view of memory for the host (snapshots, terminal view); reading
    // through it costs no virtual time and updates nothing.
    const uint8_t* memory() const;
    uint8_t* memory();

    // --- Ports ---
    uint8_t in(uint16_t port);
    void out(uint16_t port, uint8_t value);
    // Devices claim ports for as long as they live; `device` is not owned.
    void attach_ports(uint16_t first_port, uint16_t count, PortDevice* device);
    void detach_ports(PortDevice* device);

    // --- Processor ---
    void interrupts_off();
    void interrupts_on();
    bool interrupts_enabled() const;
    // Software interrupt; returns false (and logs a fault) when the call
    // would have run through an empty vector or into an unmodelled service.
    bool interrupt(uint8_t number, CpuRegisters& regs);
    // Processor cycles at the machine's clock (timed instruction sequences).
    void spend_cycles(uint64_t cycles);

    // --- Time ---
    VirtualClock& clock();
    uint64_t now_ps() const;
    // Moves time forward to the next event any device has scheduled (used by
    // busy-wait skipping and by a blocking key read with nothing to deliver).
    void skip_to_next_event();

    // --- Keyboard ---
    // Puts a key into the BIOS keyboard buffer; false when the buffer is full.
    bool type_key(KeyStroke key);
    bool keyboard_buffer_empty() const;
    void set_key_feeder(KeyFeeder* feeder);
    void set_time_observer(TimeObserver* observer, uint64_t interval_ps);
    void set_port_tracer(PortTracer* tracer);

    // --- Speaker: true while the PIT channel 2 tone reaches the speaker ---
    bool speaker_sounding() const;
    uint64_t beep_count() const;  // rising edges of the speaker enable

    // --- Faults ---
    const std::vector<Fault>& faults() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace sim
