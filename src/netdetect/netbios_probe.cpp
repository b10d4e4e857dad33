// NetBIOS installation check: an unknown command through INT 5Ch must come
// back rejected as "invalid command" by a NetBIOS that is present.
#include "netdetect/far_memory.h"
#include "netdetect/network_probes.h"
#include "platform/pc.h"
#include "platform/pc_constants.h"

namespace {

const uint16_t kNcbBytes = 64;
const uint8_t kNcbCommand = 0;     // offset of the command byte
const uint8_t kNcbReturnCode = 1;  // offset of the return code byte
const uint8_t kUnknownCommand = 0x7F;
const uint8_t kInvalidCommand = 0x03;

// The network control block handed to NetBIOS in ES:BX.
uint8_t netbios_ncb[kNcbBytes] = {0};

}  // namespace

uint8_t probe_netbios() {
    // With no NetBIOS loaded the vector may be empty; calling through it would
    // run into the interrupt table.
    if (vector_is_empty(read_vector(kNetbiosInterrupt))) return 0;
    for (uint16_t i = 0; i < kNcbBytes; ++i) netbios_ncb[i] = 0;
    netbios_ncb[kNcbCommand] = kUnknownCommand;
    Regs regs;
    call_interrupt_with_block(kNetbiosInterrupt, regs, netbios_ncb, kNcbBytes);
    return netbios_ncb[kNcbReturnCode] == kInvalidCommand ? 1 : 0;
}
