// Network software detection on simulated PCs with each kind of software
// loaded where its installation checks look: the flags, the network name in
// the Network item's status, and no call through an empty vector.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>

#include "netdetect/network_info.h"
#include "netdetect_fixture.h"
#include "shell/menu_state.h"
#include "shell/menu_status.h"

namespace {

using netdetect_test::flags_of;
using netdetect_test::machine_with;
using netdetect_test::NetworkBench;
using sim::NetworkConfig;

// Each case loads a simulated PC with one combination of network software, runs the detection on
// it and compares the flags, the status text and the machine's fault list with what is expected. A
// case edits a bare config, NetworkBench builds and attaches a machine from it,
// detect_network_software fills the global network_info, and write_network_status then puts a name
// into menu_items[5]. That order matters: the detection needs the attached machine and the DOS
// version the bench sets. Further tests vary the DOS version and run the detection twice, since
// its results live in globals that outlast a machine.
struct DetectionCase {
    // Also becomes the suffix of the test's name, so it must be unique in the list and hold only
    // letters, digits and underscores.
    const char* name;
    // Runs before the machine is built, so it sets just what differs from a default NetworkConfig.
    std::function<void(sim::MachineConfig&)> describe;
    // It is given a zeroed NetworkInfo, so a flag it leaves alone is thereby expected to be 0.
    std::function<void(NetworkInfo&)> expect;  // the flags that come out 1
    // The exact status text. It can be "None detected" while flags are set: IPX, the LSL, packet
    // drivers and the NDIS drivers raise flags but give no network name.
    const char* network_name;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DetectionCase; without it a failing case would be shown as raw bytes.
void PrintTo(const DetectionCase& c, std::ostream* os) {
    *os << c.name;
}

class DetectionTest : public testing::TestWithParam<DetectionCase> {};

TEST_P(DetectionTest, FindsWhatIsLoaded) {
    const DetectionCase& c = GetParam();
    sim::MachineConfig config = machine_with(NetworkConfig{});
    c.describe(config);
    // A local, so its destructor detaches the machine at the end of the case, also when an ASSERT
    // returns early.
    NetworkBench bench(config);
    // bench.machine() dereferences pc, so a machine that could not be built has to end the case
    // here.
    ASSERT_NE(bench.pc, nullptr);
    // A stale name must not survive: the status is written from this detection.
    std::memcpy(menu_items[5].status, "left from before", 17);

    // The old status is 16 characters and a NUL, longer than each name expected here. A name
    // written without its terminator would therefore show: "None detected" would read "None
    // detectedore".
    detect_network_software();
    write_network_status();

    NetworkInfo expected{};
    c.expect(expected);
    // Compared as text, so a failure lists the flags by name. A flag added to NetworkInfo is not
    // checked until flags_of prints it as well.
    EXPECT_EQ(flags_of(network_info), flags_of(expected));
    EXPECT_STREQ(menu_items[5].status, c.network_name);
    // The message is evaluated only when the expectation fails, so faults()[0] is not reached with
    // an empty list.
    EXPECT_TRUE(bench.machine().faults().empty()) << bench.machine().faults()[0].description;
}

void nothing(NetworkInfo&) {}

// Cases with several networks loaded pin which name wins: Novell comes before LANtastic, and so
// does Banyan Vines; with everything loaded it is Novell.
INSTANTIATE_TEST_SUITE_P(
    Software, DetectionTest,
    testing::Values(
        DetectionCase{"nothing_loaded", [](sim::MachineConfig&) {}, nothing, "None detected"},
        DetectionCase{"netbios_only", [](auto& m) { m.network.netbios = true; },
                      [](NetworkInfo& i) { i.netbios = 1; }, "Unknown Network"},
        DetectionCase{"netware_station_number_only",
                      [](auto& m) {
                          // With multiplex call 7AFEh unanswered, the flag rests on the station
                          // number call DC00h that follows it.
                          m.network.netware_shell = true;
                          m.network.netware_multiplex = false;
                      },
                      [](NetworkInfo& i) { i.netware_shell = 1; }, "Novell"},
        DetectionCase{"netware_with_ipx",
                      [](auto& m) { m.network.netware_shell = m.network.ipx = true; },
                      [](NetworkInfo& i) { i.netware_shell = i.ipx = 1; }, "Novell"},
        DetectionCase{"netware_with_lantastic",
                      [](auto& m) { m.network.netware_shell = m.network.lantastic = true; },
                      [](NetworkInfo& i) { i.netware_shell = i.lantastic = 1; }, "Novell"},
        DetectionCase{"lantastic_alone", [](auto& m) { m.network.lantastic = true; },
                      [](NetworkInfo& i) { i.lantastic = 1; }, "Lantastic"},
        // LAN Manager's redirector answers the redirector check too; the
        // LANtastic call then fails with carry set.
        DetectionCase{"lan_manager_alone", [](auto& m) { m.network.lan_manager = true; },
                      [](NetworkInfo& i) { i.lan_manager = 1; }, "LAN Manager"},
        DetectionCase{"decnet_alone", [](auto& m) { m.network.decnet = true; },
                      [](NetworkInfo& i) { i.decnet = 1; }, "DecNet Pathwrks"},
        DetectionCase{"banyan_multiplex", [](auto& m) { m.network.banyan_vines = true; },
                      [](NetworkInfo& i) { i.banyan_vines = 1; }, "Banyan Vines"},
        DetectionCase{"banyan_with_lantastic",
                      [](auto& m) { m.network.banyan_vines = m.network.lantastic = true; },
                      [](NetworkInfo& i) { i.banyan_vines = i.lantastic = 1; }, "Banyan Vines"},
        DetectionCase{"banyan_signature_at_66h",
                      [](auto& m) {
                          // With D701h unanswered, the probe falls back to looking for a signature
                          // behind vectors 60h to 66h; 66h is the last one it reads.
                          m.network.banyan_vines = true;
                          m.network.banyan_multiplex = false;
                          m.network.banyan_vector = 0x66;
                      },
                      [](NetworkInfo& i) { i.banyan_vines = 1; }, "Banyan Vines"},
        DetectionCase{"banyan_signature_at_67h_not_looked_for",
                      [](auto& m) {
                          // One vector past the signature search: VINES is loaded, yet the flag
                          // must stay 0.
                          m.network.banyan_vines = true;
                          m.network.banyan_multiplex = false;
                          m.network.banyan_vector = 0x67;
                      },
                      nothing, "None detected"},
        DetectionCase{"ipx_and_odi", [](auto& m) { m.network.ipx = m.network.odi_lsl = true; },
                      [](NetworkInfo& i) { i.ipx = i.odi_lsl = 1; }, "None detected"},
        DetectionCase{"lsl_on_c0h", [](auto& m) { m.network.odi_lsl = true; },
                      [](NetworkInfo& i) { i.odi_lsl = 1; }, "None detected"},
        DetectionCase{"lsl_on_ffh",
                      [](auto& m) {
                          // The LSL search runs from C0h up to FFh, so this is the last number it
                          // tries.
                          m.network.odi_lsl = true;
                          m.network.lsl_multiplex = 0xFF;
                      },
                      [](NetworkInfo& i) { i.odi_lsl = 1; }, "None detected"},
        DetectionCase{"lsl_on_bfh_not_looked_for",
                      [](auto& m) {
                          // One below the first number tried, C0h.
                          m.network.odi_lsl = true;
                          m.network.lsl_multiplex = 0xBF;
                      },
                      nothing, "None detected"},
        DetectionCase{"packet_driver_at_60h", [](auto& m) { m.network.packet_driver = true; },
                      [](NetworkInfo& i) { i.packet_driver = 1; }, "None detected"},
        DetectionCase{"packet_driver_at_80h",
                      [](auto& m) {
                          // The last vector of the packet driver search, which covers 60h to 80h.
                          m.network.packet_driver = true;
                          m.network.packet_driver_vector = 0x80;
                      },
                      [](NetworkInfo& i) { i.packet_driver = 1; }, "None detected"},
        DetectionCase{"packet_driver_at_81h_not_looked_for",
                      [](auto& m) {
                          m.network.packet_driver = true;
                          m.network.packet_driver_vector = 0x81;
                      },
                      nothing, "None detected"},
        DetectionCase{"protman_then_adaptor_driver",
                      [](auto& m) { m.network.ndis = m.network.adaptor_driver = true; },
                      [](NetworkInfo& i) { i.ndis = i.adaptor_driver = 1; }, "None detected"},
        DetectionCase{"adaptor_driver_then_protman",
                      [](auto& m) {
                          // The chain walk must not stop at the first driver it knows, whichever
                          // of the two that is; it may end only once both are found.
                          m.network.ndis = m.network.adaptor_driver = true;
                          m.network.adaptor_driver_before_protman = true;
                      },
                      [](NetworkInfo& i) { i.ndis = i.adaptor_driver = 1; }, "None detected"},
        DetectionCase{"adaptor_driver_alone", [](auto& m) { m.network.adaptor_driver = true; },
                      [](NetworkInfo& i) { i.adaptor_driver = 1; }, "None detected"},
        DetectionCase{"adaptor_driver_as_block_device_not_counted",
                      [](auto& m) {
                          // The driver is loaded here, so the flag stays 0 because of the kind of
                          // device and not because the driver is absent.
                          m.network.adaptor_driver = true;
                          m.network.adaptor_driver_block = true;
                      },
                      nothing, "None detected"},
        // Checks answered wrongly or only in part, and software of other
        // kinds where the checks look.
        DetectionCase{"netbios_return_code_00h",
                      [](auto& m) {
                          // The probe sends an NCB that is zero except for its command byte, so a
                          // return code of 00h looks the same as an NCB nobody touched.
                          m.network.netbios = true;
                          m.network.netbios_return_code = 0x00;
                      },
                      nothing, "None detected"},
        DetectionCase{"netbios_return_code_fbh",
                      [](auto& m) {
                          // A nonzero return code is not enough either.
                          m.network.netbios = true;
                          m.network.netbios_return_code = 0xFB;
                      },
                      nothing, "None detected"},
        // Answers the redirector check and INT 2Ah, refuses 5F9Ah and 5F44h.
        DetectionCase{"other_redirector", [](auto& m) { m.network.redirector = true; }, nothing,
                      "None detected"},
        DetectionCase{"other_redirector_with_lan_manager",
                      [](auto& m) { m.network.redirector = m.network.lan_manager = true; },
                      [](NetworkInfo& i) { i.lan_manager = 1; }, "LAN Manager"},
        DetectionCase{"netware_multiplex_only",
                      [](auto& m) {
                          // The other half of the check: the multiplex answer alone sets the flag,
                          // and the station number call is then not made.
                          m.network.netware_shell = true;
                          m.network.netware_station_number = false;
                      },
                      [](NetworkInfo& i) { i.netware_shell = 1; }, "Novell"},
        DetectionCase{"netware_answering_neither",
                      [](auto& m) {
                          m.network.netware_shell = true;
                          m.network.netware_multiplex = false;
                          m.network.netware_station_number = false;
                      },
                      nothing, "None detected"},
        DetectionCase{"other_program_on_c0h_before_the_lsl",
                      [](auto& m) {
                          // C0h answers as installed but without the LSL's signature, so the
                          // search has to go on to C1h instead of ending at the first answer.
                          m.network.odi_lsl = true;
                          m.network.lsl_multiplex = 0xC1;
                          m.network.other_multiplex = 0xC0;
                      },
                      [](NetworkInfo& i) { i.odi_lsl = 1; }, "None detected"},
        DetectionCase{"other_program_on_c0h_alone",
                      [](auto& m) { m.network.other_multiplex = 0xC0; }, nothing, "None detected"},
        DetectionCase{"packet_driver_on_69h",
                      [](auto& m) {
                          // INT 69h is also where DECnet is looked for. That probe finds the
                          // vector set and calls into the packet driver, and its reply must not
                          // raise the decnet flag.
                          m.network.packet_driver = true;
                          m.network.packet_driver_vector = 0x69;
                      },
                      [](NetworkInfo& i) { i.packet_driver = 1; }, "None detected"},
        DetectionCase{"banyan_on_69h",
                      [](auto& m) {
                          // Found by the multiplex call, as 69h lies outside the signature search.
                          // The DECnet flag must stay 0 although INT 69h is set.
                          m.network.banyan_vines = true;
                          m.network.banyan_vector = 0x69;
                      },
                      [](NetworkInfo& i) { i.banyan_vines = 1; }, "Banyan Vines"},
        DetectionCase{"banyan_on_69h_without_multiplex_not_found",
                      [](auto& m) {
                          // The same vector with the multiplex call silent: the signature search
                          // ends at 66h and never reaches it.
                          m.network.banyan_vines = true;
                          m.network.banyan_multiplex = false;
                          m.network.banyan_vector = 0x69;
                      },
                      nothing, "None detected"},
        DetectionCase{"other_program_on_69h", [](auto& m) { m.network.other_vector = 0x69; },
                      nothing, "None detected"},
        DetectionCase{"other_program_on_60h_has_no_packet_signature",
                      [](auto& m) { m.network.other_vector = 0x60; }, nothing, "None detected"},
        DetectionCase{"everything",
                      [](auto& m) {
                          // A reference, so the assignments below change the case's own config.
                          NetworkConfig& n = m.network;
                          n.netbios = n.ipx = n.odi_lsl = n.ndis = n.adaptor_driver = true;
                          n.packet_driver = n.netware_shell = n.banyan_vines = n.decnet = true;
                          n.lantastic = n.lan_manager = true;
                      },
                      [](NetworkInfo& i) {
                          // These are all eleven flags that flags_of prints, so no check may be
                          // skipped because another one succeeded.
                          i.netbios = i.ipx = i.odi_lsl = i.ndis = i.adaptor_driver = 1;
                          i.packet_driver = i.netware_shell = i.banyan_vines = i.decnet = 1;
                          i.lantastic = i.lan_manager = 1;
                      },
                      "Novell"}),
    [](const testing::TestParamInfo<DetectionCase>& info) { return std::string(info.param.name); });

// Where the device chain starts in the list of lists depends on the DOS
// version; the adaptor driver is found on each.
class DosVersionTest : public testing::TestWithParam<std::pair<uint8_t, uint8_t>> {};

// Finding the adaptor driver takes a correct start of the chain. A walk that goes astray without
// end is stopped by the bench's watchdog, which throws after one second of virtual time.
TEST_P(DosVersionTest, DeviceChainStartsWhereThisDosKeepsNul) {
    sim::MachineConfig config = machine_with(NetworkConfig{});
    // Set before the bench is built, which packs the same two numbers into
    // machine_info.dos_version: 6.22 becomes 0616h. The simulated DOS and the version the
    // detection sees thus agree.
    config.pc.dos_major = GetParam().first;
    config.pc.dos_minor = GetParam().second;
    config.network.ndis = config.network.adaptor_driver = true;
    NetworkBench bench(config);
    detect_network_software();
    EXPECT_EQ(network_info.adaptor_driver, 1);
    EXPECT_EQ(network_info.ndis, 1);
    EXPECT_TRUE(bench.machine().faults().empty());
}

// Minor versions are plain decimal numbers, so 3.10 is minor 10 and distinct from 3.0; 3.30 packs
// to 031Eh.
INSTANTIATE_TEST_SUITE_P(Versions, DosVersionTest,
                         testing::Values(std::make_pair(2, 11), std::make_pair(3, 0),
                                         std::make_pair(3, 10), std::make_pair(3, 30),
                                         std::make_pair(6, 22)));

TEST(DetectionTest, RunningAgainStartsFromNothing) {
    sim::MachineConfig loaded = machine_with(NetworkConfig{});
    loaded.network.netware_shell = loaded.network.ipx = loaded.network.adaptor_driver = true;
    {
        // The inner block destroys this bench, and so detaches its machine, before the bare one is
        // attached. The global network_info keeps the flags of this run.
        NetworkBench bench(loaded);
        detect_network_software();
        // Without a flag left over from the first run, the comparison after the second would prove
        // nothing.
        ASSERT_EQ(network_info.netware_shell, 1);
    }
    NetworkBench bare(machine_with(NetworkConfig{}));
    detect_network_software();
    write_network_status();
    // Flags the first run set must be cleared by the detection itself, as nothing in this test
    // resets network_info.
    EXPECT_EQ(flags_of(network_info), flags_of(NetworkInfo{}));
    EXPECT_STREQ(menu_items[5].status, "None detected");
}

}  // namespace
