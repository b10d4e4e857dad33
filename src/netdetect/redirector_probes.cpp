// Installation checks of the network shells and redirectors: NetWare,
// DECnet, LANtastic and LAN Manager.
#include "netdetect/far_memory.h"
#include "netdetect/network_probes.h"
#include "platform/pc.h"
#include "platform/pc_constants.h"

namespace {

const uint16_t kNetwareInstallationCheck = 0x7AFE;
const uint16_t kDecnetInstallationCheck = 0x0100;
const uint8_t kDecnetInstalled = 0xFF;  // AL
const uint16_t kRedirectorInstallationCheck = 0xB800;
const uint8_t kRedirectorAbsent = 0x00;    // AL
const uint16_t kLantasticCheck = 0x5F9A;   // INT 21h AX
const uint16_t kLanManagerCheck = 0x5F44;  // INT 21h AX
const uint16_t kNetworkCheck = 0x0000;     // INT 2Ah AH = 00h
const uint8_t kNetworkAbsent = 0x00;       // AH

}  // namespace

uint8_t probe_netware_shell() {
    Regs regs;
    regs.ax = kNetwareInstallationCheck;
    call_interrupt(kMultiplexInterrupt, regs);
    if (low_byte(regs.ax) == kMultiplexInstalled) return 1;
    // Older shells do not answer the multiplex call, but every shell returns
    // the connection's station number here.
    Regs station;
    station.ax = make_word(kDosStationNumber, 0);
    station.cx = 0;
    call_interrupt(kDosInterrupt, station);
    return station.cx != 0 ? 1 : 0;
}

uint8_t probe_decnet() {
    // Nothing but DECnet sets this vector; an empty one is never called.
    if (vector_is_empty(read_vector(kDecnetInterrupt))) return 0;
    Regs regs;
    regs.ax = kDecnetInstallationCheck;
    call_interrupt(kDecnetInterrupt, regs);
    return low_byte(regs.ax) == kDecnetInstalled ? 1 : 0;
}

uint8_t probe_lantastic() {
    Regs regs;
    regs.ax = kRedirectorInstallationCheck;
    call_interrupt(kMultiplexInterrupt, regs);
    if (low_byte(regs.ax) == kRedirectorAbsent) return 0;
    Regs check;
    check.ax = kLantasticCheck;
    call_interrupt(kDosInterrupt, check);
    return check.carry == 0 ? 1 : 0;
}

uint8_t probe_lan_manager() {
    Regs regs;
    regs.ax = kNetworkCheck;
    call_interrupt(kNetworkInterrupt, regs);
    if (high_byte(regs.ax) == kNetworkAbsent) return 0;
    Regs check;
    check.ax = kLanManagerCheck;
    check.bx = 0;
    call_interrupt(kDosInterrupt, check);
    return (check.carry == 0 && check.ax == 0) ? 1 : 0;
}
