// Controller set-up and the controller's physical address.
#include "console/console.h"
#include "diagnostics/test_verdicts.h"
#include "eeprom/adaptor_record.h"
#include "link/adaptor_link.h"
#include "link/controller_access.h"
#include "link/controller_registers.h"
#include "link/link_control.h"
#include "platform/pc.h"

namespace {

// Delay reads after each set-up write, on top of the exchange's own: the
// freshly reset controller gets time between accesses.
const uint8_t kSettleDelayReads = 8;
const uint8_t kShortSettleDelayReads = 4;
// The reset of init_controller holds its phases for eight delay reads each.
const uint8_t kResetDelayReads = 8;
// Nine changes of the BIOS tick count (about half a second) after the start
// command before anything else uses the controller.
const uint16_t kStartUpTicks = 9;

void set_up(uint8_t reg, uint8_t value, uint8_t settle) {
    write_register(reg, value);
    delay_reads(settle);
}

}  // namespace

void init_controller() {
    interrupts_off();
    outb(adaptor_link.control_port, kControlResetLow);
    delay_reads(kResetDelayReads);
    outb(adaptor_link.control_port, kControlRest);
    delay_reads(kResetDelayReads);

    set_up(kRegCommand, kCmdStopPage0, kSettleDelayReads);
    set_up(kRegDataConfig, kDcrFifo8Bytes, kSettleDelayReads);
    set_up(kRegRemoteCount0, kRemoteCountNone, kSettleDelayReads);
    set_up(kRegRemoteCount1, kRemoteCountNone, kSettleDelayReads);
    set_up(kRegReceiveConfig, kRcrOwnAddressOnly, kSettleDelayReads);
    set_up(kRegTransmitConfig, kTcrInternalLoopback, kSettleDelayReads);
    set_up(kRegPageStart, kReceiveRingStart, kShortSettleDelayReads);
    set_up(kRegBoundary, kReceiveRingStart, kShortSettleDelayReads);
    set_up(kRegPageStop, kReceiveRingStop, kShortSettleDelayReads);

    set_up(kRegCommand, kCmdStopPage1, kShortSettleDelayReads);
    set_up(kRegCurrentPage, kReceiveCurrentPage, kShortSettleDelayReads);

    set_up(kRegCommand, kCmdStopPage0, kShortSettleDelayReads);
    set_up(kRegTransmitPage, kTransmitBufferPage, kShortSettleDelayReads);
    set_up(kRegInterruptStatus, kIsrClearAll, kShortSettleDelayReads);
    set_up(kRegInterruptMask, kImrMaskAll, kShortSettleDelayReads);

    set_up(kRegCommand, kCmdStopPage1, kShortSettleDelayReads);
    for (uint8_t i = 0; i < kStationAddressBytes; ++i) {
        set_up(static_cast<uint8_t>(kRegPhysicalAddress0 + i), adaptor_link.station_address[i],
               kShortSettleDelayReads);
    }

    set_up(kRegCommand, kCmdStopPage0, kShortSettleDelayReads);
    set_up(kRegCommand, kCmdStartPage0, kShortSettleDelayReads);
    set_up(kRegTransmitConfig, kTcrNormal, kShortSettleDelayReads);
    interrupts_on();
    wait_ticks(kStartUpTicks);
}

void read_station_address() {
    interrupts_off();
    // Page 1 holds PAR0-PAR5; selecting it this way also stops the controller.
    write_register(kRegCommand, kCmdStopPage1);
    delay_reads(kShortSettleDelayReads);
    for (uint8_t i = 0; i < kStationAddressBytes; ++i) {
        adaptor_link.controller_address[i] =
            read_register(static_cast<uint8_t>(kRegPhysicalAddress0 + i));
        delay_reads(kShortSettleDelayReads);
    }
    delay_reads(kShortSettleDelayReads);
    write_register(kRegCommand, kCmdStartPage0);
    interrupts_on();
}

void load_controller_address() {
    // Software that drives the adaptor (or may) must not have its controller
    // reset under it: then the address is read from the running controller.
    if (network_software_loaded()) {
        read_station_address();
        return;
    }
    // The controller is set up with the station address as it stood before
    // the copy below.
    init_controller();
    for (uint8_t i = 0; i < kStationAddressBytes; ++i) {
        adaptor_link.station_address[i] = record_image.ethernet_address[i];
        adaptor_link.controller_address[i] = record_image.ethernet_address[i];
    }
}
