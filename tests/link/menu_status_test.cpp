// The whole system on simulated machines: the status texts that unit
// detection gives the Adaptor Tests and Adaptor Data items at start-up, and
// the repeated detection when item 2 is opened.
#include <gtest/gtest.h>

#include "eeprom/adaptor_record.h"
#include "link/adaptor_link.h"
#include "link_fixture.h"
#include "shell/menu_state.h"
#include "support/system_harness.h"

namespace {

using namespace test_support;

// Status texts are centred on their 22-column boxes: item 2 at (8, 50), item
// 4 at (14, 50).
std::string item_status(const Screen& menu, int row, const std::string& text) {
    const int column = 50 + 11 - static_cast<int>(text.size()) / 2;
    return menu.text(row, column, static_cast<int>(text.size()));
}

TEST(MenuStatus, StartUpShowsWhereTheAdaptorAnswered) {
    struct Case {
        const char* machine;
        const char* tests_status;
        const char* data_status;  // nullptr: written by the record steps
        uint16_t unit_base;
    };
    const Case cases[] = {
        {"default", "On LPT1", nullptr, 0x378},
        {"type2", "On LPT1", nullptr, 0x378},
        {"two-ports", "On LPT2", nullptr, 0x278},
        {"no-adaptor", "Unit not detected", "No unit", 0},
        {"no-ports", "Unit not detected", "No unit", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine);
        SystemRun run(preset(c.machine));
        Screen menu;
        run.run({}, {capture(menu), key(keys::Esc)});
        EXPECT_EQ(item_status(menu, 8, c.tests_status), c.tests_status);
        if (c.data_status != nullptr) {
            EXPECT_EQ(item_status(menu, 14, c.data_status), c.data_status);
        }
        EXPECT_EQ(adaptor_link.unit_base, c.unit_base);
    }
}

TEST(MenuStatus, OpeningAdaptorTestsRepeatsTheDetection) {
    SystemRun run(preset("default"));
    run.run({}, {check([&](sim::Machine&) {
                     EXPECT_EQ(adaptor_link.unit_base, 0x378);
                     run.pc().unplug_adaptor();
                 }),
                 key(keys::Right), key(keys::Enter)});
    EXPECT_EQ(adaptor_link.unit_base, 0);
    EXPECT_STREQ(menu_items[2].status, "Unit not detected");
    EXPECT_STREQ(menu_items[4].status, "No unit");
}

TEST(MenuStatus, OpeningAdaptorDataLoadsTheAddressResettingOnlyWithoutNetworkSoftware) {
    struct Case {
        const char* machine;
        size_t resets;
    };
    for (const Case c : {Case{"default", 1}, Case{"driver-loaded", 0}}) {
        SCOPED_TRACE(c.machine);
        SystemRun run(preset(c.machine));
        link_test::TraceRecorder recorder(run.machine());
        run.run({}, {check([&](sim::Machine& machine) {
                         ASSERT_EQ(adaptor_link.unit_base, 0x378);
                         for (uint8_t& byte : adaptor_link.controller_address) byte = 0xEE;
                         machine.set_port_tracer(&recorder);
                     }),
                     key(keys::Down), key(keys::Down), key(keys::Down), key(keys::Down),
                     key(keys::Enter)});
        run.machine().set_port_tracer(nullptr);
        // The two probes of the repeated detection reset the adaptor too.
        EXPECT_EQ(link_test::count_writes_of(recorder.accesses, 0x37A, 0x18), 2 + c.resets);
        if (c.resets != 0) {
            // The EEPROM's address, as the record stood before the panel.
            for (int i = 0; i < 6; ++i) {
                EXPECT_EQ(adaptor_link.controller_address[i], record_image.ethernet_address[i]);
            }
        } else {
            // Read from the running controller, which the driver set up.
            EXPECT_NE(adaptor_link.controller_address[0], 0xEE);
        }
    }
}

}  // namespace
