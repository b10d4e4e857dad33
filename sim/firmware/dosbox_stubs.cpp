/*
 * Ties each DOSBox BIOS interrupt to its ROM offset, optional STI and callback number, read by
 * index or searched by callback.
 */
#include "sim/firmware/dosbox_stubs.h"

namespace sim {

namespace {

// INT 17h, for one: F000:1220, FB FE 38 11 00 CF.
constexpr DosboxStub kStubs[] = {
    {0x10, 0x1300, false, 0x18}, {0x11, 0x1100, false, 0x08}, {0x12, 0x1120, false, 0x09},
    {0x13, 0x1140, false, 0x0A}, {0x14, 0x11A0, true, 0x0D},  {0x15, 0x11C0, false, 0x0E},
    {0x16, 0x11E0, true, 0x0F},  {0x17, 0x1220, true, 0x11},  {0x1A, 0x1240, true, 0x12},
};

}  // namespace

size_t dosbox_stub_count() {
    return sizeof kStubs / sizeof kStubs[0];
}

// The index must be below dosbox_stub_count().
const DosboxStub& dosbox_stub_at(size_t index) {
    return kStubs[index];
}

// Callback 0x11 gives INT 17h, not 11h; on false `interrupt` keeps its old value.
bool interrupt_of_dosbox_callback(uint16_t callback, uint8_t& interrupt) {
    for (const DosboxStub& stub : kStubs) {
        if (stub.callback == callback) {
            interrupt = stub.interrupt;
            return true;
        }
    }
    return false;
}

}  // namespace sim
