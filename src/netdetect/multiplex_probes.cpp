// Installation checks answered on the DOS multiplex interrupt: IPX and the
// ODI link support layer.
#include "netdetect/far_memory.h"
#include "netdetect/network_probes.h"
#include "platform/pc.h"
#include "platform/pc_constants.h"

namespace {

const uint16_t kIpxInstallationCheck = 0x7A00;

// The LSL takes the first free multiplex number of the range left to
// applications, so every one of them is asked, FFh included.
const uint8_t kFirstApplicationMultiplex = 0xC0;
const uint8_t kLastApplicationMultiplex = 0xFF;
const uint8_t kInstallationCheck = 0x00;  // AL

// An answering LSL returns ES:SI at its signature.
const char kLslSignature[] = "LINKSUP$";
const uint8_t kLslSignatureLength = 8;

}  // namespace

uint8_t probe_ipx() {
    Regs regs;
    regs.ax = kIpxInstallationCheck;
    call_interrupt(kMultiplexInterrupt, regs);
    return low_byte(regs.ax) == kMultiplexInstalled ? 1 : 0;
}

uint8_t probe_lsl() {
    uint8_t number = kFirstApplicationMultiplex;
    for (;;) {
        Regs regs;
        regs.ax = make_word(number, kInstallationCheck);
        call_interrupt(kMultiplexInterrupt, regs);
        if (low_byte(regs.ax) == kMultiplexInstalled &&
            far_bytes_match(regs.es, regs.si, kLslSignature, kLslSignatureLength)) {
            return 1;
        }
        if (number == kLastApplicationMultiplex) return 0;
        ++number;
    }
}
