#include "sim/devices/pit_8254.h"

namespace sim {

namespace {

constexpr uint32_t kBinaryCountRange = 0x10000;
constexpr uint32_t kBcdCountRange = 10000;

uint8_t effective_mode(uint8_t field) {
    // Modes 6 and 7 are the rate generator and the square wave again.
    return field >= 6 ? static_cast<uint8_t>(field - 4) : field;
}

uint32_t bcd_to_binary(uint16_t bcd) {
    return ((bcd >> 12) & 0xF) * 1000u + ((bcd >> 8) & 0xF) * 100u + ((bcd >> 4) & 0xF) * 10u +
           (bcd & 0xF);
}

uint16_t binary_to_bcd(uint32_t value) {
    value %= kBcdCountRange;
    return static_cast<uint16_t>(((value / 1000) << 12) | (((value / 100) % 10) << 8) |
                                 (((value / 10) % 10) << 4) | (value % 10));
}

// Modes 2 and 3 run for ever with the gate high; 0 and 4 need only the count;
// 1 and 5 wait for a rising edge of the gate.
bool gate_triggered(uint8_t mode) {
    return mode == 1 || mode == 5;
}
bool gate_suspends(uint8_t mode) {
    return mode == 0 || mode == 2 || mode == 3 || mode == 4;
}

}  // namespace

uint32_t Pit8254::count_at(const Channel& ch, uint64_t tick) const {
    if (!ch.counting) return ch.held;
    if (tick < ch.start_tick) return ch.reload;
    const uint64_t elapsed = tick - ch.start_tick;
    const uint32_t n = ch.reload;
    const uint32_t range = ch.bcd ? kBcdCountRange : kBinaryCountRange;
    switch (ch.mode) {
        case 2:
            // N, N-1, ... 1, then reloads N.
            return n - static_cast<uint32_t>(elapsed % n);
        case 3: {
            // Decrements by two; each half of the period counts down from N
            // (rounded down to even) to 2.
            const uint32_t first_half = (n + 1) / 2;
            uint32_t position = static_cast<uint32_t>(elapsed % n);
            if (position >= first_half) position -= first_half;
            const uint32_t count = (n & ~1u) - 2 * position;
            return count == 0 ? n : count;
        }
        default:
            // One-shot modes count through zero and wrap around.
            return static_cast<uint32_t>((n + range - elapsed % range) % range);
    }
}

bool Pit8254::output_at(const Channel& ch, uint64_t tick) const {
    if (!ch.loaded) return ch.mode != 0;
    if (!ch.counting) {
        // Mode 0 suspended before terminal count stays low; the rate and
        // square-wave generators force the output high while the gate is low.
        return ch.mode != 0;
    }
    if (tick < ch.start_tick) return ch.mode != 0 && ch.mode != 1;
    const uint64_t elapsed = tick - ch.start_tick;
    const uint32_t n = ch.reload;
    switch (ch.mode) {
        case 0:
        case 1:
            return elapsed >= n;
        case 2:
            return elapsed % n != n - 1;
        case 3:
            return elapsed % n < (n + 1) / 2;
        default:  // 4 and 5: one low pulse of one period at terminal count
            return elapsed != n;
    }
}

uint16_t Pit8254::count_register(const Channel& ch, uint32_t count) const {
    if (ch.bcd) return binary_to_bcd(count);
    return static_cast<uint16_t>(count & 0xFFFF);
}

uint16_t Pit8254::current_count(uint8_t channel) const {
    const Channel& ch = channels_[channel];
    return count_register(ch, count_at(ch, tick_now()));
}

uint64_t Pit8254::next_output_rise_ps(uint8_t channel, uint64_t after_ps) const {
    const Channel& ch = channels_[channel];
    if (!ch.loaded || !ch.counting) return UINT64_MAX;
    const uint64_t n = ch.reload;
    // Input period at or before `after_ps`; the next rise is at a later period.
    const uint64_t tick = VirtualClock::pit_ticks_at(after_ps);
    uint64_t rise = 0;
    switch (ch.mode) {
        case 2:
        case 3: {
            // The output rises each time the count reloads: start + k * N, k >= 1.
            const uint64_t done = tick < ch.start_tick ? 0 : (tick - ch.start_tick) / n;
            rise = ch.start_tick + (done + 1) * n;
            break;
        }
        case 0:
        case 1:
            rise = ch.start_tick + n;
            break;
        default:
            rise = ch.start_tick + n + 1;
            break;
    }
    if (rise <= tick) return UINT64_MAX;
    return VirtualClock::time_of_pit_tick(rise);
}

void Pit8254::start_counting(Channel& ch) {
    // The count reaches the counting element on the next input clock.
    ch.counting = true;
    ch.start_tick = tick_now() + 1;
}

void Pit8254::load_count(uint8_t channel, uint16_t raw) {
    Channel& ch = channels_[channel];
    uint32_t count = ch.bcd ? bcd_to_binary(raw) : raw;
    if (count == 0) count = ch.bcd ? kBcdCountRange : kBinaryCountRange;
    // Modes 2 and 3 cannot count from 1 (the output would never toggle);
    // the chip treats it as the smallest working count.
    if ((ch.mode == 2 || ch.mode == 3) && count == 1) count = 2;
    ch.reload = count;
    ch.loaded = true;
    ch.held = count;
    ch.counting = false;
    if (gate_triggered(ch.mode)) {
        // Waits for a rising edge of the gate.
    } else if (ch.gate) {
        start_counting(ch);
    }
    notify(channel);
}

void Pit8254::write_count_byte(uint8_t channel, uint8_t value) {
    Channel& ch = channels_[channel];
    switch (ch.access) {
        case PitAccess::LowByte:
            load_count(channel, value);
            break;
        case PitAccess::HighByte:
            load_count(channel, static_cast<uint16_t>(value << 8));
            break;
        case PitAccess::LowThenHigh:
        case PitAccess::Latch:
            if (!ch.write_high_next) {
                ch.written_low = value;
                ch.write_high_next = true;
                // In mode 0 the first byte already stops the count.
                if (ch.mode == 0 && ch.counting) {
                    ch.held = count_at(ch, tick_now());
                    ch.counting = false;
                    notify(channel);
                }
            } else {
                ch.write_high_next = false;
                load_count(channel, static_cast<uint16_t>((value << 8) | ch.written_low));
            }
            break;
    }
}

uint8_t Pit8254::status_byte(const Channel& ch) const {
    uint8_t status = static_cast<uint8_t>((static_cast<uint8_t>(ch.access) << kPitAccessShift) |
                                          (ch.mode << kPitModeShift) | (ch.bcd ? kPitBcdBit : 0));
    if (output_at(ch, tick_now())) status |= kPitStatusOutput;
    if (!ch.loaded) status |= kPitStatusNullCount;
    return status;
}

void Pit8254::write_control(uint8_t value) {
    const uint8_t select = value >> kPitSelectShift;
    if (select == kPitSelectReadBack) {
        for (uint8_t channel = 0; channel < kPitChannelCount; ++channel) {
            if ((value & (0x02 << channel)) == 0) continue;
            Channel& ch = channels_[channel];
            if ((value & kPitReadBackNoStatus) == 0 && !ch.status_latched) {
                ch.latched_status = status_byte(ch);
                ch.status_latched = true;
            }
            if ((value & kPitReadBackNoCount) == 0 && !ch.count_latched) {
                ch.latched_count = current_count(channel);
                ch.count_latched = true;
                ch.read_high_next = false;
            }
        }
        return;
    }
    Channel& ch = channels_[select];
    const auto access = static_cast<PitAccess>((value >> kPitAccessShift) & 0x03);
    if (access == PitAccess::Latch) {
        // Counter latch command: the count is frozen for reading until it has
        // been read in full; a second latch before that is ignored.
        if (!ch.count_latched) {
            ch.latched_count = current_count(select);
            ch.count_latched = true;
            ch.read_high_next = false;
        }
        return;
    }
    // A new control word resets the counter's logic: it waits for a count.
    ch.access = access;
    ch.mode = effective_mode((value >> kPitModeShift) & 0x07);
    ch.bcd = (value & kPitBcdBit) != 0;
    ch.loaded = false;
    ch.counting = false;
    ch.held = 0;
    ch.write_high_next = false;
    ch.read_high_next = false;
    ch.count_latched = false;
    ch.status_latched = false;
    notify(select);
}

void Pit8254::program(uint8_t channel, uint8_t mode, uint16_t count) {
    write_control(
        static_cast<uint8_t>((channel << kPitSelectShift) |
                             (static_cast<uint8_t>(PitAccess::LowThenHigh) << kPitAccessShift) |
                             (mode << kPitModeShift)));
    load_count(channel, count);
}

void Pit8254::set_gate(uint8_t channel, bool level) {
    Channel& ch = channels_[channel];
    if (ch.gate == level) return;
    ch.gate = level;
    if (!ch.loaded) return;
    if (level) {
        if (gate_triggered(ch.mode) || ch.mode == 2 || ch.mode == 3) {
            // A rising gate reloads the initial count on the next clock.
            ch.held = ch.reload;
            start_counting(ch);
        } else if (!ch.counting) {
            // Modes 0 and 4 carry on from the count they stopped at.
            const uint32_t range = ch.bcd ? kBcdCountRange : kBinaryCountRange;
            const uint32_t done = (ch.reload + range - ch.held) % range;
            ch.counting = true;
            ch.start_tick = tick_now() + 1 - done;
        }
    } else if (gate_suspends(ch.mode) && ch.counting) {
        ch.held = count_at(ch, tick_now());
        ch.counting = false;
    }
    notify(channel);
}

uint8_t Pit8254::read_port(uint16_t port) {
    const uint8_t channel = static_cast<uint8_t>(port - kPitChannel0Port);
    if (channel >= kPitChannelCount) return 0xFF;  // the control register reads nothing
    Channel& ch = channels_[channel];
    if (ch.status_latched) {
        ch.status_latched = false;
        return ch.latched_status;
    }
    const uint16_t count = ch.count_latched ? ch.latched_count : current_count(channel);
    uint8_t value = 0;
    bool complete = true;
    switch (ch.access) {
        case PitAccess::LowByte:
            value = static_cast<uint8_t>(count & 0xFF);
            break;
        case PitAccess::HighByte:
            value = static_cast<uint8_t>(count >> 8);
            break;
        case PitAccess::LowThenHigh:
        case PitAccess::Latch:
            if (!ch.read_high_next) {
                value = static_cast<uint8_t>(count & 0xFF);
                ch.read_high_next = true;
                complete = false;
            } else {
                value = static_cast<uint8_t>(count >> 8);
                ch.read_high_next = false;
            }
            break;
    }
    if (complete) ch.count_latched = false;
    return value;
}

void Pit8254::write_port(uint16_t port, uint8_t value) {
    if (port == kPitControlPort) {
        write_control(value);
    } else if (port >= kPitChannel0Port && port < kPitControlPort) {
        write_count_byte(static_cast<uint8_t>(port - kPitChannel0Port), value);
    }
}

}  // namespace sim
