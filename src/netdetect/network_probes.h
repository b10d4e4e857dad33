// The installation checks of outside network software. Each asks only
// through an interrupt, a signature at an interrupt handler or the DOS device
// chain, and changes nothing of the software it asks.
#pragma once

#include <stdint.h>

// Each returns 1 when its software answers, else 0.
uint8_t probe_netbios();
uint8_t probe_ipx();
uint8_t probe_lsl();
uint8_t probe_packet_driver();
uint8_t probe_netware_shell();
uint8_t probe_banyan();
uint8_t probe_decnet();
uint8_t probe_lantastic();
uint8_t probe_lan_manager();

// Walks the DOS device driver chain and sets network_info.adaptor_driver and
// network_info.ndis. Reads machine_info.dos_version for where the chain starts.
void scan_device_chain();
