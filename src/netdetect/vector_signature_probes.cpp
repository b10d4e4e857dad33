// Installation checks that look for a signature at the handler of a user
// interrupt vector: packet drivers and Banyan VINES.
#include "netdetect/far_memory.h"
#include "netdetect/network_probes.h"
#include "platform/pc.h"
#include "platform/pc_constants.h"

namespace {

// A packet driver hooks one vector of 60h..80h; its handler begins with a
// three-byte jump followed by the signature.
const uint8_t kFirstPacketVector = 0x60;
const uint8_t kLastPacketVector = 0x80;
const uint16_t kPacketSignatureOffset = 3;
const char kPacketSignature[] = "PKT DRVR";
const uint8_t kPacketSignatureLength = 8;

// VINES answers the multiplex call with AX = 0, or shows its signature in the
// four bytes just before the handler of one vector of 60h..66h.
const uint16_t kBanyanInstallationCheck = 0xD701;
const uint16_t kBanyanInstalled = 0x0000;
const uint8_t kFirstBanyanVector = 0x60;
const uint8_t kLastBanyanVector = 0x66;
const uint16_t kBanyanSignatureBefore = 4;
const char kBanyanSignature[] = "BANV";
const uint8_t kBanyanSignatureLength = 4;

}  // namespace

uint8_t probe_packet_driver() {
    for (uint8_t vector = kFirstPacketVector; vector <= kLastPacketVector; ++vector) {
        const FarAddress handler = read_vector(vector);
        if (far_bytes_match(handler.segment,
                            static_cast<uint16_t>(handler.offset + kPacketSignatureOffset),
                            kPacketSignature, kPacketSignatureLength)) {
            return 1;
        }
    }
    return 0;
}

uint8_t probe_banyan() {
    Regs regs;
    regs.ax = kBanyanInstallationCheck;
    regs.bx = 0;
    call_interrupt(kMultiplexInterrupt, regs);
    if (regs.ax == kBanyanInstalled) return 1;
    for (uint8_t vector = kFirstBanyanVector; vector <= kLastBanyanVector; ++vector) {
        const FarAddress handler = read_vector(vector);
        if (far_bytes_match(handler.segment,
                            static_cast<uint16_t>(handler.offset - kBanyanSignatureBefore),
                            kBanyanSignature, kBanyanSignatureLength)) {
            return 1;
        }
    }
    return 0;
}
