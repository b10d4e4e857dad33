// What the controller reports after a loopback, and the comparison with
// what a sound adaptor reports.
#include "diagnostics/loopback.h"
#include "link/adaptor_link.h"
#include "platform/pc.h"

LoopbackStatus loopback_status;

namespace {

const uint8_t kReceivePolls = 64;
const uint8_t kReceivedBits = kRsrPacketReceived | kRsrMissedPacket;
const uint8_t kNotReceived = 4;
const uint8_t kSettleDelayReads = 8;
const uint8_t kShortSettleDelayReads = 4;
const uint8_t kFifoReadDelayReads = 2;
// TSR bits that decide: PTX, bit 1 and CRS (carrier sense lost). The
// collision and abort bits are left out.
const uint8_t kTsrComparedBits = 0x13;

struct ExpectedLoopback {
    uint8_t fifo[kFifoBytesRead];
    uint8_t tcr;
    uint8_t tsr;  // after the AND with kTsrComparedBits
    uint8_t rsr;
    uint8_t isr;
};

// Row 0: internal loopback, where no carrier reaches the controller, so CRS
// is set. Row 1: through the SNI, whose decoder supplies carrier sense. Both
// rows: the packet transmitted, received (PRX alone) and PTX the only
// interrupt status bit left.
const ExpectedLoopback expected_loopback[] = {
    {{0x00, 0x30, 0x76, 0x32, 0x00, 0x30, 0x76}, kTcrNicLoopback, 0x13, 0x01, 0x02},
    {{0x40, 0x32, 0x76, 0x32, 0x40, 0x32, 0x76}, kTcrSniLoopback, 0x03, 0x01, 0x02},
};

}  // namespace

uint8_t check_received() {
    (void)read_register(kRegInterruptStatus);
    delay_reads(kShortSettleDelayReads);
    uint8_t result = kNotReceived;
    uint8_t rsr = 0;
    for (uint8_t i = 0; i < kReceivePolls; ++i) {
        rsr = read_register(kRegReceiveStatus);
        delay_reads(1);
        if ((rsr & kReceivedBits) != 0) {
            result = 0;
            break;
        }
    }
    loopback_status.rsr = rsr;
    write_register(kRegInterruptStatus, kIsrClearAll);
    delay_reads(kSettleDelayReads);
    (void)read_register(kRegInterruptStatus);
    delay_reads(kSettleDelayReads);
    return result;
}

void read_fifo_bytes(uint8_t* bytes) {
    delay_reads(kShortSettleDelayReads);
    for (uint8_t i = 0; i < kFifoBytesRead; ++i) {
        delay_reads(kFifoReadDelayReads);
        bytes[i] = read_register(kRegFifo);
    }
}

uint8_t loopback_result_differs(const uint8_t* bytes, uint8_t row) {
    const ExpectedLoopback& expected = expected_loopback[row];
    for (uint8_t i = 0; i < kFifoBytesRead; ++i) {
        if (bytes[i] != expected.fifo[i]) return 1;
    }
    if (loopback_status.tcr != expected.tcr) return 1;
    if ((loopback_status.tsr & kTsrComparedBits) != expected.tsr) return 1;
    if (loopback_status.rsr != expected.rsr) return 1;
    if (loopback_status.isr != expected.isr) return 1;
    return 0;
}
