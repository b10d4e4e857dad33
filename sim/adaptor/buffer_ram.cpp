/*
 * Keeps the RAM as a vector indexed by bus address minus the board's first address, with holds()
 * guarding each access and the stuck bit applied on the way in and out.
 */
#include "sim/adaptor/buffer_ram.h"

namespace sim {

namespace {

constexpr uint8_t kRamSmallKb = 8;
// Power-on contents of static RAM are arbitrary; the model starts cleared so
// that runs repeat exactly.
constexpr uint8_t kRamPowerOn = 0x00;

}  // namespace

BufferRam::BufferRam(uint8_t size_kb)
    : first_(size_kb == kRamSmallKb ? kRam8kFirst : kRam32kFirst),
      cells_(size_kb == kRamSmallKb ? kRam8kBytes : kRam32kBytes, kRamPowerOn) {}

bool BufferRam::holds(uint16_t address) const {
    // On the 8 KB board 3FFFh gives offset 1FFFh and is held, while 4000h gives 2000h, equal to
    // the size, and is not.
    return address >= first_ && static_cast<uint32_t>(address - first_) < cells_.size();
}

uint8_t BufferRam::apply_stuck_bit(uint16_t address, uint8_t value) const {
    if (!has_stuck_bit_ || address != stuck_address_) return value;
    return stuck_high_ ? static_cast<uint8_t>(value | stuck_mask_)
                       : static_cast<uint8_t>(value & ~stuck_mask_);
}

uint8_t BufferRam::read(uint16_t address) const {
    if (!holds(address)) return kRamFloating;
    // Forcing the bit here too covers a cell written before the fault was set.
    return apply_stuck_bit(address, cells_[address - first_]);
}

void BufferRam::write(uint16_t address, uint8_t value) {
    if (!holds(address)) return;
    cells_[address - first_] = apply_stuck_bit(address, value);
}

void BufferRam::set_stuck_bit(uint16_t address, uint8_t bit, bool high) {
    // A later call replaces the earlier fault.
    has_stuck_bit_ = true;
    stuck_address_ = address;
    stuck_mask_ = static_cast<uint8_t>(1u << (bit & 7u));
    stuck_high_ = high;
}

}  // namespace sim
