// Moving the loopback frame into the transmit page and sending it.
#include "diagnostics/loopback.h"
#include "link/adaptor_link.h"
#include "link/controller_access.h"
#include "platform/pc.h"

namespace {

// The DP8390's dummy remote read: a one-byte remote read started ahead of
// the remote write.
const uint8_t kDummyReadCount = 0x01;
// The transmit page 20h as an address in the adaptor's RAM: 2000h.
const uint8_t kTransmitAddressLow = 0x00;

const uint16_t kRemoteDmaPolls = 1024;
const uint16_t kTransmitPolls = 0xFFF0;
const uint8_t kTransmitPollDelayReads = 32;
const uint8_t kRemoteDmaPollDelayReads = 2;
const uint8_t kSettleDelayReads = 8;
const uint8_t kIsrClearedDelayReads = 32;
const uint8_t kTransmitStartDelayReads = 64;
const uint8_t kTransmitDoneBits = kIsrPacketTransmitted | kIsrTransmitError;

bool remote_dma_completed() {
    for (uint16_t i = 0; i < kRemoteDmaPolls; ++i) {
        delay_reads(kRemoteDmaPollDelayReads);
        if ((read_register(kRegInterruptStatus) & kIsrRemoteDmaComplete) != 0) return true;
    }
    return false;
}

}  // namespace

uint8_t transmit_frame(const LoopbackFrame& frame, uint16_t length, uint8_t loopback_mode) {
    interrupts_off();
    delay_reads(kSettleDelayReads);
    write_register(kRegTransmitConfig, kTcrNormal);
    delay_reads(kSettleDelayReads);
    loopback_status.tcr = loopback_mode;
    write_register(kRegTransmitConfig, loopback_mode);

    // RBCR1 still holds the 00h of the last init_controller.
    write_register(kRegRemoteCount0, kDummyReadCount);
    write_register(kRegCommand, kCmdRemoteRead);

    write_register(kRegRemoteStart0, kTransmitAddressLow);
    write_register(kRegRemoteStart1, kTransmitBufferPage);
    write_register(kRegRemoteCount0, low_byte(length));
    write_register(kRegRemoteCount1, high_byte(length));
    write_register(kRegTransmitCount0, low_byte(length));
    write_register(kRegTransmitCount1, high_byte(length));
    write_register(kRegCommand, kCmdRemoteWrite);
    delay_reads(1);

    write_frame(reinterpret_cast<const uint8_t*>(&frame), length);

    if (!remote_dma_completed()) {
        interrupts_on();
        return 1;
    }
    write_register(kRegInterruptStatus, kIsrClearAll);
    delay_reads(kIsrClearedDelayReads);
    write_register(kRegCommand, kCmdTransmit);
    delay_reads(kTransmitStartDelayReads);
    interrupts_on();
    return 0;
}

uint8_t wait_transmit_done() {
    interrupts_off();
    for (uint16_t i = 0; i < kTransmitPolls; ++i) {
        delay_reads(kTransmitPollDelayReads);
        loopback_status.isr = read_register(kRegInterruptStatus);
        if ((loopback_status.isr & kTransmitDoneBits) != 0) break;
    }
    // Whether or not the transmission ended in time, TSR decides.
    interrupts_on();
    write_register(kRegInterruptStatus, kTransmitDoneBits);
    delay_reads(kSettleDelayReads);
    loopback_status.tsr = read_register(kRegTransmitStatus);
    delay_reads(kSettleDelayReads);
    return (loopback_status.tsr & kTsrPacketTransmitted) != 0 ? 0 : 2;
}
