// The link decoder: what one write of the control register means to the
// adaptor, found from the line levels before and after it.
//
// The function lines (SELECT IN, INIT, AUTO FEED) pick the function; STROBE
// clocks it. A register number is latched when STROBE rises with a select
// function (1Dh to 1Ch, 15h to 14h), a register value moves when STROBE
// falls with the data-strobe function (1Ah to 1Bh), the mode byte is latched
// when STROBE rises with the mode-latch function, and a block transfer moves
// on every change of STROBE. Entering the reset function resets the board.
// Repeated writes of the same value change nothing and only pace the PC.
#pragma once

#include <cstdint>

#include "sim/adaptor/link_lines.h"

namespace sim {

// What entering a function does to the board.
enum class EntryAction : uint8_t {
    None,        // the register selects and the data strobe: nothing yet
    Reset,       // the whole board is reset
    BeginBlock,  // a block transfer starts; a register access under way is dropped
    Abandon,     // a register access under way is dropped
};

// What the STROBE edge of a write moves.
enum class EdgeAction : uint8_t {
    None,
    SelectWrite,     // STROBE rose with the write select: register number latched
    SelectRead,      // STROBE rose with the read select
    DataStrobe,      // STROBE fell with the data strobe: a value moves
    LatchMode,       // STROBE rose with the mode latch
    BlockWriteByte,  // any STROBE change with the block write
    BlockReadClock,  // any STROBE change with the block read
};

struct ControlChange {
    LinkFunction function = LinkFunction::DataStrobe;  // selected now
    bool function_entered = false;                     // the function lines changed with this write
    bool strobe_changed = false;
    bool strobe_rose = false;               // STROBE pin low to high (register bit 1 to 0)
    bool strobe_fell = false;               // STROBE pin high to low (register bit 0 to 1)
    bool eeprom_clock_changed = false;      // SK as the EEPROM sees it moved
    EntryAction entry = EntryAction::None;  // when function_entered
    EdgeAction edge = EdgeAction::None;
};

// The actions of a change, from its function and edges.
constexpr EntryAction entry_action(const ControlChange& c) {
    if (!c.function_entered) return EntryAction::None;
    switch (c.function) {
        case LinkFunction::Reset:
            return EntryAction::Reset;
        case LinkFunction::WriteSelect:
        case LinkFunction::ReadSelect:
        case LinkFunction::DataStrobe:
            return EntryAction::None;
        case LinkFunction::BlockWrite:
        case LinkFunction::BlockRead:
            return EntryAction::BeginBlock;
        default:
            return EntryAction::Abandon;
    }
}

constexpr EdgeAction edge_action(const ControlChange& c) {
    switch (c.function) {
        case LinkFunction::WriteSelect:
            return c.strobe_rose ? EdgeAction::SelectWrite : EdgeAction::None;
        case LinkFunction::ReadSelect:
            return c.strobe_rose ? EdgeAction::SelectRead : EdgeAction::None;
        case LinkFunction::DataStrobe:
            return c.strobe_fell ? EdgeAction::DataStrobe : EdgeAction::None;
        case LinkFunction::ModeLatch:
            return c.strobe_rose ? EdgeAction::LatchMode : EdgeAction::None;
        case LinkFunction::BlockWrite:
            return c.strobe_changed ? EdgeAction::BlockWriteByte : EdgeAction::None;
        case LinkFunction::BlockRead:
            return c.strobe_changed ? EdgeAction::BlockReadClock : EdgeAction::None;
        default:  // Reset, EepromClock: STROBE is the EEPROM's clock or idle
            return EdgeAction::None;
    }
}

// The control bits that reach the connector: STROBE, AUTO FEED, INIT and
// SELECT IN.
constexpr uint8_t kLinkLineBits = 0x0F;
constexpr unsigned kLinkLineCombinations = kLinkLineBits + 1;

// SK as the EEPROM sees it: the inverted STROBE line, gated by the EEPROM
// function (low whenever another function is selected).
constexpr bool eeprom_clock_of(uint8_t control) {
    const ControlPins pins = pins_from_control(control);
    return link_function(pins) == LinkFunction::EepromClock && !pins.strobe;
}

// What a write means, for every pair of line levels before and after it:
// the decoder is a table walk, since the PC writes the control register on
// almost every access of the link.
struct LinkChangeTable {
    ControlChange change[kLinkLineCombinations][kLinkLineCombinations] = {};
    bool eeprom_clock[kLinkLineCombinations] = {};  // SK for the lines as they stand
    constexpr LinkChangeTable() {
        for (unsigned before = 0; before < kLinkLineCombinations; ++before) {
            eeprom_clock[before] = eeprom_clock_of(static_cast<uint8_t>(before));
            const ControlPins was = pins_from_control(static_cast<uint8_t>(before));
            for (unsigned after = 0; after < kLinkLineCombinations; ++after) {
                const ControlPins pins = pins_from_control(static_cast<uint8_t>(after));
                ControlChange& c = change[before][after];
                c.function = link_function(pins);
                c.function_entered = c.function != link_function(was);
                c.strobe_changed = pins.strobe != was.strobe;
                c.strobe_rose = pins.strobe && !was.strobe;
                c.strobe_fell = !pins.strobe && was.strobe;
                c.eeprom_clock_changed = eeprom_clock_of(static_cast<uint8_t>(before)) !=
                                         eeprom_clock_of(static_cast<uint8_t>(after));
                c.entry = entry_action(c);
                c.edge = edge_action(c);
            }
        }
    }
};
inline constexpr LinkChangeTable kLinkChanges{};

class LinkDecoder {
public:
    // The line levels of the rest state (control 1Bh) until told otherwise.
    LinkDecoder() { set_lines(kControlRest); }

    // What this write changes, against the levels of the previous one.
    const ControlChange& control_written(uint8_t control) {
        const uint8_t lines = control & kLinkLineBits;
        const ControlChange& change = kLinkChanges.change[lines_][lines];
        lines_ = lines;
        return change;
    }
    // Lines that appear without an edge (the connector being mated).
    void set_lines(uint8_t control) { lines_ = control & kLinkLineBits; }

    LinkFunction function() const { return kLinkChanges.change[lines_][lines_].function; }
    // SK as the EEPROM sees it now.
    bool eeprom_clock() const { return kLinkChanges.eeprom_clock[lines_]; }

private:
    static constexpr uint8_t kControlRest = 0x1B;

    uint8_t lines_ = kControlRest & kLinkLineBits;  // the four lines as last written
};

}  // namespace sim
