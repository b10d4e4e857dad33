/*
 * Connects the parallel port's pins to the parts of the board. Each port access is counted first
 * and may pull or replace the cable before it takes effect. Control writes go through decoder_,
 * whose result picks the action on the register link, the block transfer, the mode latch or the
 * EEPROM clock; data writes are stored and reach the EEPROM pins at once. Reads return
 * status_latch_, shared with both transfer units, unless the EEPROM's output or an 8-bit block
 * read takes over.
 */
#include "sim/adaptor/adaptor.h"

#include <algorithm>

#include "sim/adaptor/factory_record.h"

namespace sim {

namespace {

constexpr uint8_t kTypeIILink = 2;
constexpr uint8_t kPage1 = 0x40;  // CR PS0

EepromBehaviour eeprom_behaviour(const AdaptorFaults& faults) {
    EepromBehaviour behaviour;
    behaviour.dead = faults.eeprom_dead;
    behaviour.dead_do_high = faults.eeprom_dead_do_high;
    // Without this fault both cycle times keep the defaults of EepromBehaviour.
    if (faults.eeprom_slow) {
        behaviour.program_cycle_us = faults.eeprom_slow_cycle_us;
        behaviour.write_all_cycle_us = faults.eeprom_slow_cycle_us;
    }
    return behaviour;
}

// Only for events triggered by virtual time; for the others, at is a number of port accesses.
uint64_t plug_event_time_ps(const AdaptorPlugEvent& event) {
    return event.at * kPicosecondsPerMicrosecond;
}

}  // namespace

// Members are initialised in the order the class declares them: faults_ has to come before the
// controller and the EEPROM, and type_ and status_latch_ before the two transfer units that use
// them.
Adaptor::Adaptor(const AdaptorConfig& config, const VirtualClock& clock)
    : clock_(clock),
      type_(config.link == kTypeIILink ? AdaptorType::TypeII : AdaptorType::TypeI),
      faults_(faults_from_config(config)),
      ram_(config.ram_kb),
      controller_(ram_, clock, faults_, config.stop_keeps_start),
      eeprom_(clock, eeprom_contents_for(config), eeprom_behaviour(faults_)),
      eeprom_reference_(eeprom_contents_for(config)),
      status_latch_(nibble_lines(type_, NibblePhase::First, 0)),
      register_link_(type_, controller_, status_latch_),
      block_(type_, controller_, status_latch_),
      plug_events_(config.plug_events),
      plug_events_left_(!plug_events_.empty()) {
    if (faults_.ram_fail) {
        ram_.set_stuck_bit(faults_.ram_fail_address, faults_.ram_fail_bit,
                           faults_.ram_fail_stuck_high);
    }
}

// Events are taken strictly in list order, so one that is not yet due holds back those behind it.
// This runs only from port_access(), so a timed event takes effect at the first access at or after
// its time.
void Adaptor::apply_plug_events() {
    while (next_plug_event_ < plug_events_.size()) {
        const AdaptorPlugEvent& event = plug_events_[next_plug_event_];
        // The current access is already counted, so at = 5 lets five accesses through and acts
        // before the sixth.
        const bool due = event.trigger == PlugTrigger::PortAccesses
                             ? port_accesses_ > event.at
                             : clock_.now_ps() >= plug_event_time_ps(event);
        if (!due) break;
        set_cable_pulled(!event.plugged);
        ++next_plug_event_;
    }
    plug_events_left_ = next_plug_event_ < plug_events_.size();
}

void Adaptor::set_cable_pulled(bool pulled) {
    const bool was_linked = linked();
    cable_pulled_ = pulled;
    if (!was_linked && linked()) {
        // The lines appear at whatever the port's latches hold; no edge.
        decoder_.set_lines(control_);
        drive_eeprom_pins();
    }
}

void Adaptor::connected(uint8_t data_latch, uint8_t control) {
    mated_ = true;
    data_ = data_latch;
    control_ = control;
    // With a scheduled pull in force the levels are only stored; set_cable_pulled() hands them to
    // the decoder when the cable returns.
    if (!linked()) return;
    decoder_.set_lines(control_);
    drive_eeprom_pins();
}

// The board's inputs are left floating and hold their last levels.
void Adaptor::disconnected() {
    mated_ = false;
}

// Leaves the EEPROM, the decoder and the cable state as they are.
void Adaptor::board_reset() {
    controller_.reset();
    register_link_.abandon();
    block_.reset();
    mode_.value = kModeAfterReset;
}

void Adaptor::data_latch_written(uint8_t value) {
    port_access();
    // Stored even while unlinked, because the PC's latch changes whether or not the board sees it,
    // and relinking starts from this value.
    data_ = value;
    if (!linked()) return;
    drive_eeprom_pins();
}

void Adaptor::control_written(uint8_t value) {
    port_access();
    // While linked the decoder holds the lines of control_, so the same
    // value again makes no edge and selects nothing new: it only paces the
    // PC (the link's repeated latch and rest writes).
    const bool repeated = value == control_;
    control_ = value;
    if (!linked() || repeated) return;
    const ControlChange& change = decoder_.control_written(value);
    // Entry actions run before edge actions, so if one write brings both, the edge acts on the
    // state that the entry has set up.
    switch (change.entry) {
        case EntryAction::None:
            break;
        case EntryAction::Reset:
            board_reset();
            break;
        case EntryAction::BeginBlock:
            block_.begin();
            register_link_.abandon();
            break;
        case EntryAction::Abandon:
            register_link_.abandon();
            break;
    }
    switch (change.edge) {
        case EdgeAction::None:
            break;
        case EdgeAction::SelectWrite:
            register_link_.select(false, data_);
            break;
        case EdgeAction::SelectRead:
            register_link_.select(true, data_);
            break;
        case EdgeAction::DataStrobe:
            register_link_.data_strobe(data_);
            break;
        case EdgeAction::LatchMode:
            mode_.value = data_;
            break;
        case EdgeAction::BlockWriteByte:
            block_.write_clock(data_);
            break;
        case EdgeAction::BlockReadClock:
            block_.read_clock(change.strobe_rose, mode_.eight_bit_reads());
            break;
    }
    // The data lines reach the EEPROM through data_latch_written; here
    // only its clock can move.
    if (change.eeprom_clock_changed) drive_eeprom_pins();
}

uint8_t Adaptor::status_lines() {
    port_access();
    if (!linked()) return kLinesFloating;
    if (decoder_.function() != LinkFunction::EepromClock) return status_latch_;
    // The port inverts BUSY, so DO = 1 goes out as a low line.
    uint8_t lines = static_cast<uint8_t>(status_latch_ & ~kLineBusy);
    if (!eeprom_.data_out()) lines |= kLineBusy;
    return lines;
}

uint8_t Adaptor::data_lines_pulled() {
    port_access();
    if (!linked()) return kNoPull;
    if (decoder_.function() == LinkFunction::BlockRead && mode_.eight_bit_reads()) {
        return block_.byte_driven();
    }
    return kNoPull;
}

void Adaptor::set_up_as_driver_left_it() {
    board_reset();
    const EepromWords& record = eeprom_.words();
    // The station address registers lie in page 1, so that page is selected, with the controller
    // stopped, before the loop. The last command write returns to page 0 and starts it.
    controller_.write_register(kRegCr, kCrRdAbort | kCrStp | kPage1);
    for (uint8_t i = 0; i < kStationAddressLength; ++i) {
        const uint16_t word = record[i / 2];
        // Even indices take the high byte: a first word of 1234h puts 12h into PAR0 and 34h into
        // PAR1.
        const uint8_t byte =
            (i % 2) == 0 ? static_cast<uint8_t>(word >> 8) : static_cast<uint8_t>(word & 0xFF);
        controller_.write_register(static_cast<uint8_t>(kRegPar0 + i), byte);
    }
    controller_.write_register(kRegCr, kCrRdAbort | kCrSta);
}

const EepromWords& Adaptor::eeprom_words() {
    return eeprom_.words();
}

void Adaptor::load_eeprom_words(const EepromWords& words) {
    eeprom_.load_words(words);
    eeprom_reference_ = words;
}

bool Adaptor::eeprom_changed() {
    // Compares contents, so programming a word with the value it already had does not count as a
    // change.
    return eeprom_.words() != eeprom_reference_;
}

uint64_t Adaptor::next_event_ps() const {
    uint64_t next = std::min(controller_.next_event_ps(), eeprom_.next_event_ps());
    for (size_t i = next_plug_event_; i < plug_events_.size(); ++i) {
        // Events counted in accesses have no time and are passed over. The first timed one is
        // enough, since list order keeps later ones from acting before it.
        if (plug_events_[i].trigger == PlugTrigger::VirtualTimeUs) {
            next = std::min(next, plug_event_time_ps(plug_events_[i]));
            break;
        }
    }
    return next;
}

}  // namespace sim
