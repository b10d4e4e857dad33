#include <stddef.h>

#include "netdetect/network_info.h"

namespace {

const char kNoNetwork[] = "None detected";

// The network whose name the menu shows is the first found in this order.
struct NamedNetwork {
    uint8_t NetworkInfo::*flag;
    const char* name;
};

const NamedNetwork kNamedNetworks[] = {
    {&NetworkInfo::netware_shell, "Novell"},   {&NetworkInfo::banyan_vines, "Banyan Vines"},
    {&NetworkInfo::lantastic, "Lantastic"},    {&NetworkInfo::lan_manager, "LAN Manager"},
    {&NetworkInfo::decnet, "DecNet Pathwrks"}, {&NetworkInfo::netbios, "Unknown Network"},
};

}  // namespace

const char* network_name(const NetworkInfo& info) {
    for (size_t i = 0; i < sizeof kNamedNetworks / sizeof kNamedNetworks[0]; ++i) {
        if (info.*kNamedNetworks[i].flag != 0) return kNamedNetworks[i].name;
    }
    return kNoNetwork;
}
