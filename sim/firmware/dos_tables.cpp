/*
 * Both addresses come from constants and the configured version alone, without reading simulated
 * memory, so they can be asked for before the tables are written.
 */
#include "sim/firmware/dos_tables.h"

#include "sim/devices/bios_data_area.h"

namespace sim {

namespace {

constexpr uint16_t kNulOffsetDos2 = 0x17;
constexpr uint16_t kNulOffsetDos30 = 0x28;
constexpr uint16_t kNulOffsetLater = 0x22;
constexpr uint16_t kDos3 = 0x0300;

}  // namespace

FarPointer dos_list_of_lists() {
    return FarPointer{kDosSegment, kDosListOfLists};
}

FarPointer nul_device_header(const MachineConfig& config) {
    // The major number in the high byte lets versions compare as integers: 3.0 gives 0300h, 2.11
    // gives 020Bh and sorts below it.
    const uint16_t version =
        static_cast<uint16_t>((config.pc.dos_major << 8) | config.pc.dos_minor);
    uint16_t offset = kNulOffsetLater;
    if (version < kDos3) {
        offset = kNulOffsetDos2;
    } else if (version == kDos3) {
        offset = kNulOffsetDos30;
    }
    return FarPointer{kDosSegment, static_cast<uint16_t>(kDosListOfLists + offset)};
}

}  // namespace sim
