/*
 * Decodes EEPROM instructions from pin edges and runs their programming cycles against the virtual
 * clock. Pin changes reach rising_edge through pins_changed; it shifts DI through the decoder
 * states, and address_complete picks what follows the sixth address bit. An instruction that
 * alters cells is first parked in the pending_ fields, and start_programming copies it to the
 * program_ fields when CS falls. No timer fires at the end of a cycle: update applies the result,
 * so pins_changed, data_out, words, load_words and busy call it first.
 */
#include "sim/adaptor/eeprom_93c46.h"

namespace sim {

namespace {

constexpr uint8_t kOpcodeBits = 2;
constexpr uint8_t kAddressBits = 6;
constexpr uint8_t kAddressMask = 0x3F;
constexpr uint8_t kDataBits = 16;
constexpr uint16_t kErasedWord = 0xFFFF;

// Opcodes after the start bit.
constexpr uint8_t kOpExtended = 0x0;  // 00: the top address bits pick the instruction
constexpr uint8_t kOpWrite = 0x1;     // 01
constexpr uint8_t kOpRead = 0x2;      // 10
constexpr uint8_t kOpErase = 0x3;     // 11

// Extended instructions, by address bits A5 A4.
constexpr uint8_t kExtendedShift = 4;
constexpr uint8_t kExtEwds = 0x0;  // 00xxxx
constexpr uint8_t kExtWral = 0x1;  // 01xxxx
constexpr uint8_t kExtEral = 0x2;  // 10xxxx
constexpr uint8_t kExtEwen = 0x3;  // 11xxxx

}  // namespace

Eeprom93c46::Eeprom93c46(const VirtualClock& clock, const EepromWords& contents,
                         const EepromBehaviour& behaviour)
    : clock_(clock), behaviour_(behaviour), cells_(contents) {}

void Eeprom93c46::pins_changed(bool cs, bool sk, bool di) {
    // A cycle that is already over must be closed before the edges are judged, or a CS rise after
    // its end would still land in Ignore.
    update();
    const bool cs_rose = cs && !cs_;
    const bool cs_fell = !cs && cs_;
    const bool sk_rose = sk && !sk_;
    cs_ = cs;
    sk_ = sk;
    // The levels are stored even for a dead chip, so set_pins keeps comparing against the latest
    // ones.
    if (behaviour_.dead) return;

    if (cs_fell) {
        // An instruction cut short, such as a WRITE with 15 data bits, has left pending_ at None
        // and programs nothing.
        if (pending_ != Program::None) start_programming();
        pending_ = Program::None;
        decoder_ = Decoder::Standby;
        return;
    }
    if (cs_rose) {
        // Ignore lasts until CS falls, even if the cycle ends in the meantime.
        decoder_ = programming_ ? Decoder::Ignore : Decoder::WaitStart;
        bit_count_ = 0;
    }
    // The CS rise is handled first, so when CS and SK rise in one call this clock can already
    // carry the start bit.
    if (cs && sk_rose) rising_edge(di);
}

void Eeprom93c46::rising_edge(bool di) {
    // Nothing clocked while a programming cycle runs is taken.
    if (programming_) {
        decoder_ = Decoder::Ignore;
        return;
    }
    const uint8_t bit = di ? 1 : 0;
    switch (decoder_) {
        case Decoder::WaitStart:
            if (bit == 1) {
                decoder_ = Decoder::Opcode;
                bit_count_ = 0;
                opcode_ = 0;
            }
            break;
        case Decoder::Opcode:
            // The first bit ends up high: 1 then 0 gives 2, kOpRead.
            opcode_ = static_cast<uint8_t>((opcode_ << 1) | bit);
            if (++bit_count_ == kOpcodeBits) {
                decoder_ = Decoder::Address;
                bit_count_ = 0;
                address_ = 0;
            }
            break;
        case Decoder::Address:
            address_ = static_cast<uint8_t>(((address_ << 1) | bit) & kAddressMask);
            if (++bit_count_ == kAddressBits) address_complete();
            break;
        case Decoder::ReadData:
            // After D0 a READ runs on into the next word, without a dummy bit.
            if (bit_count_ == kDataBits) {
                // The mask wraps the address, so word 63 is followed by word 0.
                address_ = static_cast<uint8_t>((address_ + 1) & kAddressMask);
                shift_ = cells_[address_];
                bit_count_ = 0;
            }
            // The first clock after the address puts D15 on DO, and the seventeenth fetches the
            // next word.
            read_bit_ = (shift_ & 0x8000) != 0;
            shift_ = static_cast<uint16_t>(shift_ << 1);
            ++bit_count_;
            break;
        case Decoder::WriteData:
            shift_ = static_cast<uint16_t>((shift_ << 1) | bit);
            if (++bit_count_ == kDataBits) {
                // Only WRITE and WRAL enter WriteData, so an opcode other than kOpWrite means WRAL
                // here.
                pending_ = opcode_ == kOpWrite ? Program::Write : Program::WriteAll;
                pending_address_ = address_;
                pending_data_ = shift_;
                decoder_ = Decoder::Complete;
            }
            break;
        default:
            break;
    }
}

// Runs on the clock that brings the last address bit. Complete is the default outcome, and
// instructions with a data phase override it. ERASE and ERAL need no data, so they are pending at
// once and wait for CS to fall.
void Eeprom93c46::address_complete() {
    bit_count_ = 0;
    shift_ = 0;
    decoder_ = Decoder::Complete;
    switch (opcode_) {
        case kOpRead:
            decoder_ = Decoder::ReadData;
            shift_ = cells_[address_];
            read_bit_ = false;  // the dummy 0 ahead of D15
            break;
        case kOpWrite:
            decoder_ = Decoder::WriteData;
            break;
        case kOpErase:
            pending_ = Program::Erase;
            pending_address_ = address_;
            break;
        case kOpExtended:
            // The low four address bits do not matter: 110101b shifts down to 3, which is EWEN.
            switch (address_ >> kExtendedShift) {
                case kExtEwen:
                    write_enabled_ = true;
                    break;
                case kExtEwds:
                    write_enabled_ = false;
                    break;
                case kExtEral:
                    pending_ = Program::EraseAll;
                    break;
                case kExtWral:
                    decoder_ = Decoder::WriteData;
                    break;
            }
            break;
    }
}

void Eeprom93c46::start_programming() {
    // Write enable is tested only here, so a WRITE sent while disabled is decoded in full and then
    // dropped. The caller clears pending_ either way, so a later EWEN cannot revive it.
    if (!write_enabled_) return;
    programming_ = true;
    program_ = pending_;
    program_address_ = pending_address_;
    program_data_ = pending_data_;
    const uint64_t cycle_us =
        program_ == Program::WriteAll ? behaviour_.write_all_cycle_us : behaviour_.program_cycle_us;
    // The sum needs 64 bits: 8000 us is 8,000,000,000 ps.
    program_done_ps_ = clock_.now_ps() + cycle_us * kPicosecondsPerMicrosecond;
}

// Cells change when a finished cycle is noticed here, so until then they hold their old values. A
// clock exactly at program_done_ps_ counts as finished.
void Eeprom93c46::update() {
    if (!programming_ || clock_.now_ps() < program_done_ps_) return;
    programming_ = false;
    switch (program_) {
        case Program::Write:
            cells_[program_address_] = program_data_;
            break;
        case Program::Erase:
            cells_[program_address_] = kErasedWord;
            break;
        case Program::EraseAll:
            cells_.fill(kErasedWord);
            break;
        case Program::WriteAll:
            cells_.fill(program_data_);
            break;
        case Program::None:
            break;
    }
    program_ = Program::None;
}

bool Eeprom93c46::data_out() {
    update();
    if (behaviour_.dead) return behaviour_.dead_do_high;
    if (!cs_) return true;
    if (programming_) return false;  // busy
    if (decoder_ == Decoder::ReadData) return read_bit_;
    return true;
}

const EepromWords& Eeprom93c46::words() {
    update();
    return cells_;
}

void Eeprom93c46::load_words(const EepromWords& contents) {
    // Lets a cycle that is already over land in the old contents instead of the new ones.
    update();
    cells_ = contents;
}

bool Eeprom93c46::busy() {
    update();
    return programming_;
}

// Does not call update, so the time returned may already have passed if nothing has looked at the
// chip since the cycle ended.
uint64_t Eeprom93c46::next_event_ps() const {
    return programming_ ? program_done_ps_ : UINT64_MAX;
}

}  // namespace sim
