#include "sim/machine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "sim/devices/bios_data_area.h"
#include "sim/devices/cpu_timing.h"

namespace sim {

namespace {

// The largest clock count whose picoseconds x Hz, plus a remainder below
// the clock rate in Hz (under 2^32), still fit 64 bits: about 1.8e7 clocks,
// more than any timed sequence of the system takes in one go.
constexpr uint64_t kMaxCyclesIn64Bits = (UINT64_MAX - UINT32_MAX) / kPicosecondsPerSecond;

uint16_t crtc_port_for(VideoKind video) {
    return video == VideoKind::Mono ? kCrtcPortMono : kCrtcPortColour;
}

}  // namespace

Machine::Machine(const MachineConfig& config)
    : config_(config),
      memory_(zeroed_array<uint8_t>(kMemoryBytes)),
      pit_(clock_),
      system_port_(clock_, pit_),
      crtc_(clock_, crtc_port_for(config.pc.video)),
      interrupt_flag_(clock_, *this) {
    bus_access_ps_ = config_.pc.bus_access_ps;
    const uint32_t hz = cpu_clock_hz(config_.pc);
    hz_ = hz == 0 ? 1 : hz;
    port_access_ps_ =
        bus_access_ps_ + static_cast<uint64_t>(cpu_timing(config_.pc.cpu).port_instruction_cycles) *
                             kPicosecondsPerSecond / hz_;
    memory_access_cost_ = cycle_cost(cpu_timing(config_.pc.cpu).memory_access_cycles);

    ports_.attach(kPitChannel0Port, 4, &pit_);
    ports_.attach(kSystemControlPort, 1, &system_port_);
    ports_.attach(crtc_.base_port(), kCrtcPortCount, &crtc_);

    // The counters run as the firmware programs them (a bare board has no
    // timer tick until then).
    pit_.set_observer(this);
    next_tick_ps_ = pit_.next_output_rise_ps(kTimerChannel, clock_.now_ps());
    update_next_due();
}

Machine::~Machine() = default;

// --- Memory -------------------------------------------------------------------

uint64_t Machine::memory_read_key(uint32_t address, bool word) {
    spend(memory_access_cost_);
    const uint64_t key = MemoryPoll::key(address, word);
    if (poll_.polled(key)) skip_to_next_event();
    return key;
}

uint8_t Machine::read_byte(uint16_t segment, uint16_t offset) {
    const uint32_t address = linear_address(segment, offset);
    const uint64_t key = memory_read_key(address, false);
    const uint8_t value = memory_[address];
    poll_.note(key, value);
    return value;
}

uint16_t Machine::read_word(uint16_t segment, uint16_t offset) {
    const uint32_t address = linear_address(segment, offset);
    const uint64_t key = memory_read_key(address, true);
    const uint32_t next = linear_address(segment, static_cast<uint16_t>(offset + 1));
    const uint16_t value = static_cast<uint16_t>(memory_[address] | (memory_[next] << 8));
    poll_.note(key, value);
    return value;
}

void Machine::clear_memory() {
    if (memory_written_) std::memset(memory_.get(), 0, kMemoryBytes);
}

void Machine::write_byte(uint16_t segment, uint16_t offset, uint8_t value) {
    poll_.break_off();
    memory_written_ = true;
    spend(memory_access_cost_);
    const uint32_t address = linear_address(segment, offset);
    if (address < kRomStart) memory_[address] = value;
}

void Machine::write_word(uint16_t segment, uint16_t offset, uint16_t value) {
    poll_.break_off();
    memory_written_ = true;
    spend(memory_access_cost_);
    const uint32_t low = linear_address(segment, offset);
    const uint32_t high = linear_address(segment, static_cast<uint16_t>(offset + 1));
    if (low < kRomStart) memory_[low] = static_cast<uint8_t>(value & 0xFF);
    if (high < kRomStart) memory_[high] = static_cast<uint8_t>(value >> 8);
}

// --- Ports ----------------------------------------------------------------------

uint64_t Machine::accesses_before_due() const {
    const uint64_t now = clock_.now_ps();
    if (next_due_ps_ == UINT64_MAX) return UINT64_MAX;
    if (next_due_ps_ <= now || port_access_ps_ == 0) return 1;
    return (next_due_ps_ - now + port_access_ps_ - 1) / port_access_ps_;
}

void Machine::repeat_in(uint16_t port, uint32_t count) {
    if (tracer_ != nullptr || !device_at(port).reads_change_nothing(port)) {
        for (uint32_t i = 0; i < count; ++i) (void)in(port);
        return;
    }
    poll_.break_off();
    // Most loops end before anything falls due: one step, no division.
    const uint64_t all_ps = count * port_access_ps_;
    if (clock_.now_ps() + all_ps < next_due_ps_) {
        clock_.advance_ps(all_ps);
        return;
    }
    while (count > 0) {
        const uint64_t stretch = std::min<uint64_t>(count, accesses_before_due());
        advance_ps(stretch * port_access_ps_);
        count -= static_cast<uint32_t>(stretch);
        // The time observer may have attached a tracer on the way.
        if (tracer_ != nullptr) {
            repeat_in(port, count);
            return;
        }
    }
}

uint8_t Machine::in_until(uint16_t port, uint8_t mask, bool until_set) {
    for (;;) {
        const uint64_t holds_until =
            tracer_ == nullptr ? device_at(port).quiet_read_holds_until(port) : 0;
        if (holds_until == 0) {
            const uint8_t value = in(port);
            if (((value & mask) != 0) == until_set) return value;
            continue;
        }
        poll_.break_off();
        const uint8_t value = device_at(port).read_port(port);
        if (((value & mask) != 0) == until_set) {
            advance_ps(port_access_ps_);
            return value;
        }
        // Every read before holds_until gives this value again: the reads
        // now, one access later, and so on up to the last one before it.
        const uint64_t now = clock_.now_ps();
        const uint64_t same =
            port_access_ps_ == 0 ? 1 : (holds_until - now + port_access_ps_ - 1) / port_access_ps_;
        advance_ps(std::min(same, accesses_before_due()) * port_access_ps_);
    }
}

PacedReads Machine::paced_reads(uint16_t port, const CycleCost& between, uint32_t max_passes,
                                uint8_t mask, bool until_set, uint8_t value) {
    PacedReads reads{0, value, value};
    while (reads.passes < max_passes) {
        if (tracer_ == nullptr &&
            passes_in_one_step(port, between, max_passes, mask, until_set, reads) > 0) {
            continue;
        }
        spend(between);
        reads.before_last = reads.last;
        reads.last = in(port);
        ++reads.passes;
        if (mask != 0 && ((reads.last & mask) != 0) == until_set) break;
    }
    return reads;
}

// The passes of paced_reads that can be charged at once: every read among
// them gives a value known now (for a counted loop, one that matters to
// nobody: the last pass is left to read for real) and the clock stays short
// of the next due event throughout. A pass lasts at most the port access,
// the whole picoseconds of `between` and one carried picosecond.
uint32_t Machine::passes_in_one_step(uint16_t port, const CycleCost& between, uint32_t max_passes,
                                     uint8_t mask, bool until_set, PacedReads& reads) {
    PortDevice& device = device_at(port);
    uint64_t end_ps = next_due_ps_;
    uint32_t left = max_passes - reads.passes;
    uint8_t held = reads.last;
    if (mask == 0) {
        if (!device.reads_change_nothing(port)) return 0;
        --left;
    } else {
        const uint64_t holds_until = device.quiet_read_holds_until(port);
        if (holds_until == 0) return 0;
        held = device.read_port(port);
        if (((held & mask) != 0) == until_set) return 0;
        end_ps = std::min(end_ps, holds_until);
    }
    const uint64_t now = clock_.now_ps();
    if (end_ps <= now) return 0;
    const uint64_t pass_ps = between.whole_ps + 1 + port_access_ps_;
    const uint32_t passes =
        static_cast<uint32_t>(std::min<uint64_t>(left, (end_ps - 1 - now) / pass_ps));
    if (passes == 0) return 0;
    poll_.break_off();
    const uint64_t remainders = passes * between.remainder_ps_hz + cycle_remainder_;
    cycle_remainder_ = remainders % hz_;
    clock_.advance_ps(passes * (between.whole_ps + port_access_ps_) + remainders / hz_);
    reads.before_last = passes > 1 ? held : reads.last;
    reads.last = held;
    reads.passes += passes;
    return passes;
}

// --- Time -------------------------------------------------------------------------

void Machine::update_next_due() {
    next_due_ps_ = std::min(next_tick_ps_, next_observer_ps_);
}

void Machine::on_pit_changed(uint8_t channel) {
    if (channel == kTimerChannel) {
        next_tick_ps_ = pit_.next_output_rise_ps(kTimerChannel, clock_.now_ps());
        update_next_due();
    } else if (channel == kSpeakerChannel) {
        system_port_.update_speaker();
    }
}

void Machine::run_due_events() {
    const uint64_t now = clock_.now_ps();
    while (next_tick_ps_ <= now) {
        interrupt_flag_.request_timer_tick();
        next_tick_ps_ = pit_.next_output_rise_ps(kTimerChannel, next_tick_ps_);
    }
    const bool observe = time_observer_ != nullptr && now >= next_observer_ps_ && !in_observer_;
    if (observe) next_observer_ps_ = now + observer_interval_ps_;
    update_next_due();
    if (observe) {
        // The observer may itself let time pass; it is not called again from
        // inside its own call.
        in_observer_ = true;
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{in_observer_};
        time_observer_->on_time(*this);
    }
}

void Machine::service_timer_tick() {
    uint8_t* bda = memory() + (static_cast<uint32_t>(kBdaSegment) << 4);
    uint32_t ticks = static_cast<uint32_t>(bda[kBdaTickCount]) | (bda[kBdaTickCount + 1] << 8) |
                     (bda[kBdaTickCount + 2] << 16) |
                     (static_cast<uint32_t>(bda[kBdaTickCount + 3]) << 24);
    ++ticks;
    if (ticks >= kTicksPerDay) {
        ticks = 0;
        bda[kBdaMidnightFlag] = 1;
    }
    for (int i = 0; i < 4; ++i) bda[kBdaTickCount + i] = static_cast<uint8_t>(ticks >> (8 * i));
}

uint32_t Machine::tick_count() const {
    const uint8_t* bda = memory_.get() + (static_cast<uint32_t>(kBdaSegment) << 4);
    return static_cast<uint32_t>(bda[kBdaTickCount]) | (bda[kBdaTickCount + 1] << 8) |
           (bda[kBdaTickCount + 2] << 16) | (static_cast<uint32_t>(bda[kBdaTickCount + 3]) << 24);
}

void Machine::skip_to_next_event() {
    const uint64_t now = clock_.now_ps();
    uint64_t target = next_tick_ps_;
    bool device_event = false;
    for (const PortDevice* device : ports_.devices()) {
        const uint64_t at = device->next_event_ps(now);
        if (at > now && at < target) {
            target = at;
            device_event = true;
        }
    }
    if (!interrupt_flag_.enabled() && !device_event &&
        (interrupt_flag_.tick_pending() || target == UINT64_MAX)) {
        record_fault(FaultKind::HungBusyWait,
                     "memory polled with interrupts off and no event that could change it");
    }
    if (target == UINT64_MAX) {
        advance_ps(port_access_ps_);
        return;
    }
    clock_.advance_to_ps(target);
    run_due_events();
}

void Machine::spend_cycles(uint64_t cycles) {
    // One clock lasts 1e12 / Hz picoseconds; the remainder carries over so
    // that many short sequences add up exactly.
    // Every memory access comes here, so the common short sequence takes a
    // 64-bit division; only a count past about 1.8e7 clocks needs 128 bits.
    if (cycles <= kMaxCyclesIn64Bits) {
        const uint64_t total = cycles * kPicosecondsPerSecond + cycle_remainder_;
        cycle_remainder_ = total % hz_;
        advance_ps(total / hz_);
        return;
    }
    const unsigned __int128 total =
        static_cast<unsigned __int128>(cycles) * kPicosecondsPerSecond + cycle_remainder_;
    cycle_remainder_ = static_cast<uint64_t>(total % hz_);
    advance_ps(static_cast<uint64_t>(total / hz_));
}

CycleCost Machine::cycle_cost(uint64_t cycles) const {
    // The sequences split here are a few dozen clocks at most.
    const uint64_t total = cycles * kPicosecondsPerSecond;
    CycleCost cost;
    cost.whole_ps = total / hz_;
    cost.remainder_ps_hz = total % hz_;
    return cost;
}

void Machine::spend(const CycleCost& cost) {
    // Both remainders are below the clock rate: their sum carries at most
    // one picosecond.
    uint64_t remainder = cycle_remainder_ + cost.remainder_ps_hz;
    uint64_t ps = cost.whole_ps;
    if (remainder >= hz_) {
        remainder -= hz_;
        ++ps;
    }
    cycle_remainder_ = remainder;
    advance_ps(ps);
}

void Machine::set_time_observer(TimeObserver* observer, uint64_t interval_ps) {
    time_observer_ = observer;
    observer_interval_ps_ = interval_ps;
    next_observer_ps_ = observer == nullptr ? UINT64_MAX : clock_.now_ps() + interval_ps;
    update_next_due();
}

CalendarInstant Machine::calendar_now() const {
    return calendar_after(config_.pc.power_on_time, clock_.now_ps());
}

// --- Interrupts ------------------------------------------------------------------------

FarPointer Machine::vector(uint8_t number) const {
    const uint8_t* entry = memory_.get() + number * 4u;
    FarPointer pointer;
    pointer.offset = static_cast<uint16_t>(entry[0] | (entry[1] << 8));
    pointer.segment = static_cast<uint16_t>(entry[2] | (entry[3] << 8));
    return pointer;
}

void Machine::set_vector(uint8_t number, uint16_t segment, uint16_t offset) {
    uint8_t* entry = memory() + number * 4u;
    entry[0] = static_cast<uint8_t>(offset & 0xFF);
    entry[1] = static_cast<uint8_t>(offset >> 8);
    entry[2] = static_cast<uint8_t>(segment & 0xFF);
    entry[3] = static_cast<uint8_t>(segment >> 8);
}

void Machine::record_fault(FaultKind kind, std::string description) {
    Fault fault;
    fault.kind = kind;
    fault.time_ps = clock_.now_ps();
    fault.description = std::move(description);
    faults_.push_back(std::move(fault));
}

}  // namespace sim
