// The network name the menu shows: the first of the shells and redirectors
// found, in their fixed order; protocol stacks and drivers never name one.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "netdetect/network_info.h"
#include "shell/menu_state.h"

namespace {

struct Named {
    uint8_t NetworkInfo::*flag;
    const char* name;
};

// In the order of precedence.
const Named kOrder[] = {
    {&NetworkInfo::netware_shell, "Novell"},   {&NetworkInfo::banyan_vines, "Banyan Vines"},
    {&NetworkInfo::lantastic, "Lantastic"},    {&NetworkInfo::lan_manager, "LAN Manager"},
    {&NetworkInfo::decnet, "DecNet Pathwrks"}, {&NetworkInfo::netbios, "Unknown Network"},
};

TEST(NetworkNameTest, FirstFoundInOrderWinsOverEveryLaterOne) {
    const size_t count = sizeof kOrder / sizeof kOrder[0];
    for (size_t winner = 0; winner < count; ++winner) {
        for (size_t later = winner; later < count; ++later) {
            NetworkInfo info{};
            info.*kOrder[winner].flag = 1;
            info.*kOrder[later].flag = 1;
            EXPECT_STREQ(network_name(info), kOrder[winner].name) << winner << " " << later;
        }
    }
}

TEST(NetworkNameTest, StacksAndDriversAloneNameNoNetwork) {
    NetworkInfo info{};
    EXPECT_STREQ(network_name(info), "None detected");
    info.ipx = info.odi_lsl = info.ndis = info.packet_driver = info.adaptor_driver = 1;
    EXPECT_STREQ(network_name(info), "None detected");
    info.decnet = 1;
    EXPECT_STREQ(network_name(info), "DecNet Pathwrks");
}

TEST(NetworkNameTest, EveryNameFitsTheStatusText) {
    for (const Named& named : kOrder) {
        EXPECT_LT(std::strlen(named.name), static_cast<size_t>(kStatusTextSize)) << named.name;
    }
}

}  // namespace
