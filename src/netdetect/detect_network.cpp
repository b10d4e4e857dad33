#include "netdetect/network_info.h"
#include "netdetect/network_probes.h"

NetworkInfo network_info;

void detect_network_software() {
    NetworkInfo cleared = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    network_info = cleared;
    // Every check runs whatever the earlier ones found; the device chain walk
    // sets its two flags itself.
    network_info.netbios = probe_netbios();
    network_info.ipx = probe_ipx();
    network_info.odi_lsl = probe_lsl();
    scan_device_chain();
    network_info.packet_driver = probe_packet_driver();
    network_info.netware_shell = probe_netware_shell();
    network_info.banyan_vines = probe_banyan();
    network_info.decnet = probe_decnet();
    network_info.lantastic = probe_lantastic();
    network_info.lan_manager = probe_lan_manager();
}
