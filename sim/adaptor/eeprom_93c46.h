// The board's 93C46 serial EEPROM in its 64 x 16 organisation, driven pin by
// pin: CS, SK and DI in, DO out.
//
// Instructions are clocked in on rising SK edges while CS is high: a start
// bit (the first 1 on DI; zeros before it are ignored), a two-bit opcode and
// six address bits, then sixteen data bits in (WRITE, WRAL) or out (READ,
// after a dummy 0, D15 first, continuing into the next word while clocks go
// on). CS low resets the instruction decoder and, after a complete WRITE,
// ERASE, ERAL or WRAL with writing enabled, starts the self-timed programming
// cycle on the virtual clock. While it runs every instruction is ignored and
// DO, with CS high, reads 0 (busy); once it ends, DO reads 1 (ready). The
// chip powers up write-disabled; EWEN and EWDS switch that at once.
//
// DO is pulled up on the board, so wherever the chip does not drive it
// (CS low, no READ running) it reads 1.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "sim/virtual_clock.h"

namespace sim {

constexpr size_t kEepromWords = 64;
using EepromWords = std::array<uint16_t, kEepromWords>;

// Self-timed programming cycles. The datasheets give 1 to 4 ms typical and
// 2 to 10 ms at most for WRITE, ERASE and ERAL, WRAL taking longer; the model
// takes the top of the typical range.
constexpr uint64_t kEepromProgramCycleUs = 4000;
constexpr uint64_t kEepromWriteAllCycleUs = 8000;
constexpr uint64_t kEepromProgramCycleMaxUs = 10000;

struct EepromBehaviour {
    bool dead = false;         // the chip never answers: DO stuck, nothing taken
    bool dead_do_high = true;  // the level DO is stuck at when dead
    uint64_t program_cycle_us = kEepromProgramCycleUs;
    uint64_t write_all_cycle_us = kEepromWriteAllCycleUs;
};

class Eeprom93c46 {
public:
    Eeprom93c46(const VirtualClock& clock, const EepromWords& contents,
                const EepromBehaviour& behaviour);

    // The levels on CS, SK and DI; called whenever any of them may have
    // changed. Edges are found against the levels of the previous call.
    // With CS and SK as they were there is no edge, and DI counts only at
    // a rising SK edge: nothing happens (the board calls this on every
    // port write, so that case stays inline and returns at once; a cycle's
    // end is found lazily whenever the chip is next looked at).
    void set_pins(bool cs, bool sk, bool di) {
        if (cs == cs_ && sk == sk_) return;
        pins_changed(cs, sk, di);
    }
    // The level on DO.
    bool data_out();

    // Contents as programmed so far (a cycle still running is not in them).
    const EepromWords& words();
    // Replaces the contents, as a programmer in a socket would.
    void load_words(const EepromWords& contents);

    bool busy();
    bool write_enabled() const { return write_enabled_; }
    // When the running programming cycle ends; UINT64_MAX when none runs.
    uint64_t next_event_ps() const;

private:
    enum class Decoder : uint8_t {
        Standby,    // CS low
        WaitStart,  // CS high, zeros until the start bit
        Opcode,     // two opcode bits
        Address,    // six address bits
        ReadData,   // shifting a word out
        WriteData,  // shifting sixteen data bits in
        Complete,   // instruction taken; further clocks do nothing until CS low
        Ignore,     // arrived while busy; nothing until CS low
    };
    enum class Program : uint8_t { None, Write, Erase, EraseAll, WriteAll };

    void pins_changed(bool cs, bool sk, bool di);
    void rising_edge(bool di);
    void address_complete();
    void start_programming();
    void update();

    const VirtualClock& clock_;
    EepromBehaviour behaviour_;
    EepromWords cells_{};

    bool cs_ = false;
    bool sk_ = false;
    Decoder decoder_ = Decoder::Standby;
    uint8_t bit_count_ = 0;
    uint8_t opcode_ = 0;
    uint8_t address_ = 0;
    uint16_t shift_ = 0;
    bool read_bit_ = false;  // the bit a READ drives on DO
    bool write_enabled_ = false;

    Program pending_ = Program::None;  // complete instruction awaiting CS low
    uint8_t pending_address_ = 0;
    uint16_t pending_data_ = 0;

    bool programming_ = false;  // a cycle runs
    uint64_t program_done_ps_ = 0;
    Program program_ = Program::None;
    uint8_t program_address_ = 0;
    uint16_t program_data_ = 0;
};

}  // namespace sim
