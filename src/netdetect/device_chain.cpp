// The DOS device driver chain: the NDIS protocol manager and the adaptor's
// own driver show up as character devices "PROTMAN$" and "TVK4200$".
#include "netdetect/far_memory.h"
#include "netdetect/network_info.h"
#include "netdetect/network_probes.h"
#include "platform/pc.h"
#include "platform/pc_constants.h"
#include "survey/machine_info.h"

namespace {

// Where the NUL device header lies in the list of lists, by DOS version.
const uint16_t kDos3 = 0x0300;
const uint16_t kNulOffsetDos2 = 0x17;
const uint16_t kNulOffsetDos30 = 0x28;
const uint16_t kNulOffsetDos31 = 0x22;

// Device driver header.
const uint16_t kHeaderNextOffset = 0x00;  // far pointer: offset word, then segment word
const uint16_t kHeaderNextSegment = 0x02;
const uint16_t kHeaderAttributeHigh = 0x05;  // high byte of the attribute word
const uint8_t kCharacterDevice = 0x80;       // attribute bit 15
const uint16_t kHeaderName = 0x0A;
const uint16_t kLastHeader = 0xFFFF;  // next-offset word of the chain's last header

const char kAdaptorDriverName[] = "TVK4200$";
const char kProtocolManagerName[] = "PROTMAN$";
const uint8_t kDeviceNameLength = 8;

uint16_t nul_device_offset(uint16_t dos_version) {
    if (dos_version < kDos3) return kNulOffsetDos2;
    if (dos_version == kDos3) return kNulOffsetDos30;
    return kNulOffsetDos31;
}

}  // namespace

void scan_device_chain() {
    Regs regs;
    regs.ax = make_word(kDosListOfLists, 0);
    call_interrupt(kDosInterrupt, regs);
    uint16_t segment = regs.es;
    uint16_t offset = static_cast<uint16_t>(regs.bx + nul_device_offset(machine_info.dos_version));

    for (;;) {
        if ((peek_byte(segment, static_cast<uint16_t>(offset + kHeaderAttributeHigh)) &
             kCharacterDevice) != 0) {
            const uint16_t name = static_cast<uint16_t>(offset + kHeaderName);
            if (network_info.adaptor_driver == 0 &&
                far_bytes_match(segment, name, kAdaptorDriverName, kDeviceNameLength)) {
                network_info.adaptor_driver = 1;
            }
            if (network_info.ndis == 1) {
                // Both found: nothing further down the chain can change them.
                if (network_info.adaptor_driver == 1) return;
            } else if (far_bytes_match(segment, name, kProtocolManagerName, kDeviceNameLength)) {
                network_info.ndis = 1;
            }
        }
        const uint16_t next_offset =
            peek_word(segment, static_cast<uint16_t>(offset + kHeaderNextOffset));
        if (next_offset == kLastHeader) return;
        segment = peek_word(segment, static_cast<uint16_t>(offset + kHeaderNextSegment));
        offset = next_offset;
    }
}
