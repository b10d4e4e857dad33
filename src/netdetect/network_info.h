// What the network software detection found at start-up: one 8-bit flag per
// kind of software, 0 (not found) or 1 (found).
#pragma once

#include <stdint.h>

struct NetworkInfo {
    uint8_t netbios;         // a NetBIOS interface answers at INT 5Ch
    uint8_t ipx;             // IPX is installed
    uint8_t odi_lsl;         // the ODI link support layer is installed
    uint8_t adaptor_driver;  // the adaptor's own DOS driver, device TVK4200$
    uint8_t ndis;            // the NDIS protocol manager, device PROTMAN$
    uint8_t packet_driver;   // a packet driver is hooked at 60h..80h
    uint8_t netware_shell;   // a NetWare shell answers
    uint8_t banyan_vines;    // Banyan VINES is installed
    uint8_t decnet;          // DECnet answers at INT 69h
    uint8_t lantastic;       // LANtastic is installed
    uint8_t lan_manager;     // LAN Manager is installed
};

extern NetworkInfo network_info;

// Runs every installation check in its fixed order and fills network_info.
void detect_network_software();

// The network name the menu and the Network panel show for `info`: the first
// of the shells and redirectors found, else "Unknown Network" for NetBIOS
// alone, else "None detected". Protocol stacks and drivers do not count.
const char* network_name(const NetworkInfo& info);
