// The Network panel, opened from the menu on simulated PCs with different
// network software: title, installation check table, and the menu exactly
// as it was once the panel is closed.
#include "panels/network_panel.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "console/console.h"
#include "support/system_harness.h"

namespace {

using test_support::capture;
using test_support::Cell;
using test_support::key;
using test_support::preset;
using test_support::Screen;
using test_support::SystemRun;
namespace keys = test_support::keys;

const uint8_t kTitleAttribute = colour_attributes[2];
const uint8_t kCaptionAttribute = colour_attributes[16];
const uint8_t kAnswerAttribute = colour_attributes[7];

struct PanelScreens {
    Screen menu;   // item 5 selected, before Enter
    Screen panel;  // while the panel waits for its key
    Screen after;  // once a key closed it
    test_support::RunResult result;
};

// Selects item 5 (Down twice from item 1), opens its panel, closes it with
// Escape and ends the program with a further Escape.
PanelScreens open_network_panel(const std::function<void(sim::MachineConfig&)>& describe) {
    sim::MachineConfig config = preset();
    describe(config);
    SystemRun run(config);
    PanelScreens screens;
    screens.result = run.run(
        {}, {key(keys::Down), key(keys::Down), capture(screens.menu), key(keys::Enter),
             capture(screens.panel), key(keys::Esc), capture(screens.after), key(keys::Esc)});
    return screens;
}

void expect_text(const Screen& screen, int row, int column, const std::string& text,
                 uint8_t attribute) {
    EXPECT_EQ(screen.text(row, column, static_cast<int>(text.size())), text) << "row " << row;
    for (size_t i = 0; i < text.size(); ++i) {
        EXPECT_EQ(screen.at(row, column + static_cast<int>(i)).attribute, attribute)
            << "row " << row << " column " << column + i;
    }
}

struct PanelCase {
    const char* name;
    std::function<void(sim::MachineConfig&)> describe;
    const char* title;
    int title_column;
    const char* answers[5];  // IPX/SPX, ODI/LSL, NetBIOS, Packet, NDIS
};

void PrintTo(const PanelCase& c, std::ostream* os) {
    *os << c.name;
}

class NetworkPanelTest : public testing::TestWithParam<PanelCase> {};

TEST_P(NetworkPanelTest, ShowsTitleAndInstallationCheck) {
    const PanelCase& c = GetParam();
    const PanelScreens screens = open_network_panel(c.describe);
    ASSERT_TRUE(screens.result.ended) << screens.result.fault;
    const Screen& panel = screens.panel;

    const std::string title = c.title;
    expect_text(panel, 5, c.title_column, title, kTitleAttribute);
    // Just the title: the bar around it is as it is away from the title.
    EXPECT_EQ(panel.at(5, c.title_column - 1), panel.at(5, 10));
    EXPECT_EQ(panel.at(5, c.title_column + static_cast<int>(title.size())), panel.at(5, 10));

    expect_text(panel, 8, 30, "Installation Check", kCaptionAttribute);
    expect_text(panel, 9, 30,
                "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4",
                kCaptionAttribute);
    const char* const captions[5] = {"IPX/SPX  \xB3", "ODI/LSL  \xB3", "NetBIOS  \xB3",
                                     "Packet   \xB3", "NDIS     \xB3"};
    for (int i = 0; i < 5; ++i) {
        expect_text(panel, 10 + i, 30, captions[i], kCaptionAttribute);
        expect_text(panel, 10 + i, 42, c.answers[i], kAnswerAttribute);
        // Nothing is left behind the answer: "No" is followed by the body.
        EXPECT_EQ(panel.at(10 + i, 42 + static_cast<int>(std::string(c.answers[i]).size())),
                  panel.at(10, 50));
    }
    expect_text(panel, 15, 30,
                "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4",
                kCaptionAttribute);
    EXPECT_EQ(panel.text(18, 38, 4), " OK ");  // the button, the cursor on its O
    EXPECT_EQ(panel.cursor_row, 18);
    EXPECT_EQ(panel.cursor_column, 39);
}

INSTANTIATE_TEST_SUITE_P(
    Software, NetworkPanelTest,
    testing::Values(PanelCase{"no_software",
                              [](sim::MachineConfig&) {},
                              "Network - None detected",
                              29,
                              {"No", "No", "No", "No", "No"}},
                    PanelCase{"netware_with_ipx",
                              [](sim::MachineConfig& m) {
                                  m.network.netware_shell = m.network.ipx = true;
                              },
                              "Network - Novell",
                              32,
                              {"Yes", "No", "No", "No", "No"}},
                    PanelCase{"packet_driver_only",
                              [](sim::MachineConfig& m) { m.network.packet_driver = true; },
                              "Network - None detected",
                              29,
                              {"No", "No", "No", "Yes", "No"}},
                    PanelCase{"adaptor_driver_only",
                              [](sim::MachineConfig& m) { m.network.adaptor_driver = true; },
                              "Network - None detected",
                              29,
                              {"No", "No", "No", "No", "No"}},
                    PanelCase{"stacks_and_netbios",
                              [](sim::MachineConfig& m) {
                                  m.network.odi_lsl = m.network.netbios = m.network.ndis = true;
                              },
                              "Network - Unknown Network",
                              28,
                              {"No", "Yes", "Yes", "No", "Yes"}}),
    [](const testing::TestParamInfo<PanelCase>& info) { return std::string(info.param.name); });

TEST(NetworkPanelClosing, LeavesMenuAndCursorAsBefore) {
    const PanelScreens screens =
        open_network_panel([](sim::MachineConfig& m) { m.network.netware_shell = true; });
    ASSERT_TRUE(screens.result.ended) << screens.result.fault;
    EXPECT_FALSE(screens.panel == screens.menu);
    EXPECT_TRUE(screens.after == screens.menu);
    EXPECT_EQ(screens.after.cursor_row, screens.menu.cursor_row);
    EXPECT_EQ(screens.after.cursor_column, screens.menu.cursor_column);
    // The menu's Network item shows the name the panel's title uses.
    EXPECT_EQ(screens.menu.text(20, 16, 6), "Novell");
}

// With the PC counted as not connected the panel shows the message instead
// of opening, and one key takes it away again.
TEST(NetworkPanelClosing, NotConnectedShowsTheMessageInstead) {
    network_connected = 0;
    SystemRun run(preset());
    Screen menu, message, after;
    const uint64_t beeps_before_run = run.machine().system_port().beep_count();
    uint64_t beeps_at_message = 0;
    const auto result =
        run.run({}, {key(keys::Down), key(keys::Down), capture(menu), key(keys::Enter),
                     capture(message), test_support::check([&](sim::Machine& m) {
                         beeps_at_message = m.system_port().beep_count();
                     }),
                     key(keys::Esc), capture(after), key(keys::Esc)});
    network_connected = 1;
    ASSERT_TRUE(result.ended) << result.fault;

    bool shown = false;
    for (int row = 10; row <= 17; ++row) {
        shown = shown || message.text(row).find("This PC is not connected to any network") !=
                             std::string::npos;
    }
    EXPECT_TRUE(shown);
    EXPECT_EQ(message.text(8, 30, 18), menu.text(8, 30, 18)) << "no panel opened";
    EXPECT_GT(beeps_at_message, beeps_before_run);
    EXPECT_TRUE(after == menu);
}

}  // namespace
