// The Network panel on machines with different network software loaded,
// described by presets and by machine files.
#include "scenario_fixture.h"

namespace scenario {
namespace {

// Opens the Network panel on described machines and compares its title and five answers with the
// expected ones. A case names a preset or a machine file; run() drives the program to the panel
// and out again, and the checks read cells from the snapshot taken on the way. The helper puts its
// keys under [network], so callers pass bare keys.
class NetworkScenario : public ScenarioTest {
protected:
    std::string machine_file(const std::string& name, const std::string& network_keys) {
        return write_machine_file(name, "[network]\n" + network_keys);
    }
};

TEST_F(NetworkScenario, TitleAndInstallationChecks) {
    struct Case {
        std::string machine;
        std::string title;
        const char* answers[5];  // IPX/SPX, ODI/LSL, NetBIOS, Packet, NDIS
    };
    // The whole table is built before the first run, so machine files need distinct names: a
    // repeated one would overwrite an earlier case's machine. Title and answers vary separately:
    // "packet" expects "None detected" and still a Yes for Packet.
    const Case cases[] = {
        {"default", "Network - None detected", {"No ", "No ", "No ", "No ", "No "}},
        {"netware", "Network - Novell", {"Yes", "No ", "No ", "No ", "No "}},
        {"driver-loaded", "Network - None detected", {"No ", "No ", "No ", "No ", "No "}},
        {machine_file("packet", "packet_driver = true\n"),
         "Network - None detected",
         {"No ", "No ", "No ", "Yes", "No "}},
        {machine_file("lanman", "lan_manager = true\nnetbios = true\nndis = true\n"),
         "Network - LAN Manager",
         {"No ", "No ", "Yes", "No ", "Yes"}},
        // Software on DECnet's vector 69h answers the DECnet check as itself.
        {machine_file("packet-on-69h", "packet_driver = true\npacket_driver_vector = 0x69\n"),
         "Network - None detected",
         {"No ", "No ", "No ", "Yes", "No "}},
        {machine_file("other-on-69h", "other_vector = 0x69\n"),
         "Network - None detected",
         {"No ", "No ", "No ", "No ", "No "}},
        {machine_file("part-answers",
                      "netbios = true\nnetbios_return_code = 0xFB\nredirector = true\n"
                      "odi_lsl = true\nlsl_multiplex = 0xC1\nother_multiplex = 0xC0\n"),
         "Network - None detected",
         {"No ", "Yes", "No ", "No ", "No "}},
        {machine_file("odi", "odi_lsl = true\nlsl_multiplex = 0xFF\n"),
         "Network - None detected",
         {"No ", "Yes", "No ", "No ", "No "}},
    };
    for (const Case& c : cases) {
        // Down twice goes from item 1 over 3 to 5. The first Esc closes the panel, the second ends
        // the program.
        const host::RunOutcome outcome = run(c.machine, "Down Down Enter snap:panel Esc Esc");
        ASSERT_EQ(outcome.exit_status, 1) << c.machine;
        const host::ScreenSnapshot& panel = snapshot(outcome, "panel");
        const int length = static_cast<int>(c.title.size());
        // The title is centred on column 40: the 16 characters of "Network - Novell" start at
        // column 32.
        EXPECT_EQ(text_at(panel, 5, 40 - length / 2, length), c.title) << c.machine;
        EXPECT_EQ(text_at(panel, 8, 30, 18), "Installation Check");
        EXPECT_EQ(text_at(panel, 10, 30, 10), "IPX/SPX  \xB3");
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(text_at(panel, 10 + i, 42, 3), c.answers[i]) << c.machine << " row " << i;
        }
        // Two cells are enough for either answer, as "No" has only two letters.
        EXPECT_TRUE(attributes_are(panel, 10, 42, 2, kPanelValueColour));
    }
}

}  // namespace
}  // namespace scenario
