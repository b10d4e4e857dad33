// What the detection passes to each installation check, in which order, and
// that it never calls through a vector nothing has set.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "netdetect/network_info.h"
#include "netdetect/network_probes.h"
#include "netdetect_fixture.h"
#include "sim/firmware/dos_tables.h"
#include "sim/network/network_software.h"

namespace {

using netdetect_test::CallRecorder;
using netdetect_test::machine_with;
using netdetect_test::NetworkBench;
using sim::NetworkConfig;
using Call = CallRecorder::Call;

std::string describe(const Call& call) {
    char text[64];
    std::snprintf(text, sizeof text, "INT %02Xh AX=%04X BX=%04X CX=%04X", call.number, call.ax,
                  call.bx, call.cx);
    return text;
}

std::vector<std::string> describe(const std::vector<Call>& calls) {
    std::vector<std::string> lines;
    for (const Call& call : calls) lines.push_back(describe(call));
    return lines;
}

void add(std::vector<Call>& calls, uint8_t number, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0) {
    calls.push_back({number, ax, bx, cx, 0});
}

void add_vector_reads(std::vector<Call>& calls, uint8_t first, uint8_t last) {
    for (unsigned vector = first; vector <= last; ++vector) {
        add(calls, 0x21, static_cast<uint16_t>(0x3500 | vector));
    }
}

// With nothing loaded every check is asked and none answers; INT 5Ch and
// INT 69h are only looked up, never called.
TEST(InstallationCallsTest, NothingLoadedAsksEveryCheckInOrder) {
    NetworkBench bench(machine_with(NetworkConfig{}));
    CallRecorder recorder(bench.machine());
    detect_network_software();

    std::vector<Call> expected;
    add(expected, 0x21, 0x355C);  // NetBIOS: vector first
    add(expected, 0x2F, 0x7A00);  // IPX
    for (unsigned number = 0xC0; number <= 0xFF; ++number) {
        add(expected, 0x2F, static_cast<uint16_t>(number << 8));  // LSL
    }
    add(expected, 0x21, 0x5200);             // list of lists
    add_vector_reads(expected, 0x60, 0x80);  // packet drivers
    add(expected, 0x2F, 0x7AFE);             // NetWare shell
    add(expected, 0x21, 0xDC00, 0, 0);       // station number, CX = 0
    add(expected, 0x2F, 0xD701, 0);          // VINES, BX = 0
    add_vector_reads(expected, 0x60, 0x66);  // VINES signature
    add(expected, 0x21, 0x3569);             // DECnet: vector first
    add(expected, 0x2F, 0xB800);             // redirector
    add(expected, 0x2A, 0x0000);             // network installation check
    EXPECT_EQ(describe(recorder.calls), describe(expected));
    EXPECT_TRUE(bench.machine().faults().empty());
}

// With every piece answering, the second calls of the two-stage checks are
// made too, and INT 5Ch and INT 69h are called through their set vectors.
TEST(InstallationCallsTest, AnsweringSoftwareGetsTheFollowUpCalls) {
    sim::MachineConfig config = machine_with(NetworkConfig{});
    NetworkConfig& n = config.network;
    n.netbios = n.decnet = n.lantastic = n.lan_manager = true;
    n.ipx = n.netware_shell = n.banyan_vines = true;  // answer their first call
    n.odi_lsl = true;
    n.lsl_multiplex = 0xC2;
    n.packet_driver = true;
    n.packet_driver_vector = 0x62;
    NetworkBench bench(config);
    CallRecorder recorder(bench.machine());
    detect_network_software();

    std::vector<Call> expected;
    add(expected, 0x21, 0x355C);
    add(expected, 0x5C, 0x0000);  // NCB in ES:BX
    add(expected, 0x2F, 0x7A00);
    add(expected, 0x2F, 0xC000);
    add(expected, 0x2F, 0xC100);
    add(expected, 0x2F, 0xC200);  // the LSL answers: the search ends
    add(expected, 0x21, 0x5200);
    add_vector_reads(expected, 0x60, 0x62);  // the packet driver at 62h ends it
    add(expected, 0x2F, 0x7AFE);             // the shell answers: no station call
    add(expected, 0x2F, 0xD701, 0);          // VINES answers: no signature search
    add(expected, 0x21, 0x3569);
    add(expected, 0x69, 0x0100);
    add(expected, 0x2F, 0xB800);
    add(expected, 0x21, 0x5F9A);
    add(expected, 0x2A, 0x0000);
    add(expected, 0x21, 0x5F44, 0);
    EXPECT_EQ(describe(recorder.calls), describe(expected));
    EXPECT_TRUE(bench.machine().faults().empty());
}

// Checks answered only in part: the redirector check and INT 2Ah answered
// by a redirector that is neither LANtastic nor LAN Manager, the NetWare
// multiplex call answered, a program on C0h answering without the LSL's
// signature ahead of the LSL on C1h, a packet driver on INT 69h.
TEST(InstallationCallsTest, PartAnswersGetTheFollowUpCallsTheirFirstAnswerEarns) {
    sim::MachineConfig config = machine_with(NetworkConfig{});
    NetworkConfig& n = config.network;
    n.redirector = true;
    n.netware_shell = true;
    n.netware_station_number = false;
    n.odi_lsl = true;
    n.lsl_multiplex = 0xC1;
    n.other_multiplex = 0xC0;
    n.packet_driver = true;
    n.packet_driver_vector = 0x69;
    NetworkBench bench(config);
    CallRecorder recorder(bench.machine());
    detect_network_software();

    std::vector<Call> expected;
    add(expected, 0x21, 0x355C);
    add(expected, 0x2F, 0x7A00);
    add(expected, 0x2F, 0xC000);  // answers FFh; ES:SI hold no signature
    add(expected, 0x2F, 0xC100);  // the LSL
    add(expected, 0x21, 0x5200);
    add_vector_reads(expected, 0x60, 0x69);  // the packet driver at 69h ends it
    add(expected, 0x2F, 0x7AFE);             // the shell answers: no station call
    add(expected, 0x2F, 0xD701, 0);
    add_vector_reads(expected, 0x60, 0x66);
    add(expected, 0x21, 0x3569);
    add(expected, 0x69, 0x0100);  // reaches the packet driver: driver_info
    add(expected, 0x2F, 0xB800);
    add(expected, 0x21, 0x5F9A);  // refused
    add(expected, 0x2A, 0x0000);
    add(expected, 0x21, 0x5F44, 0);  // refused
    EXPECT_EQ(describe(recorder.calls), describe(expected));
    EXPECT_TRUE(bench.machine().faults().empty());
    EXPECT_EQ(network_info.odi_lsl, 1);
    EXPECT_EQ(network_info.packet_driver, 1);
    EXPECT_EQ(network_info.netware_shell, 1);
    EXPECT_EQ(network_info.decnet, 0);
    EXPECT_EQ(network_info.lantastic, 0);
    EXPECT_EQ(network_info.lan_manager, 0);
}

TEST(InstallationCallsTest, NetbiosSeesOnlyTheUnknownCommand) {
    sim::MachineConfig config = machine_with(NetworkConfig{});
    config.network.netbios = true;
    NetworkBench bench(config);

    // Looks at the NCB as NetBIOS receives it.
    struct NcbSpy : sim::InterruptHook {
        bool on_interrupt(sim::Machine& machine, uint8_t, sim::CpuRegisters& regs) override {
            for (uint16_t i = 0; i < 64; ++i) {
                const uint32_t at = sim::Machine::linear_address(regs.es, uint16_t(regs.bx + i));
                ncb.push_back(machine.memory()[at]);
            }
            return false;
        }
        std::vector<uint8_t> ncb;
    } spy;
    bench.machine().interrupt_table().hook(0x5C, &spy);
    EXPECT_EQ(probe_netbios(), 1);
    bench.machine().interrupt_table().unhook(0x5C, &spy);

    std::vector<uint8_t> expected(64, 0);
    expected[0] = 0x7F;
    EXPECT_EQ(spy.ncb, expected);
}

// A vector that software did set is called even when nothing behind it
// answers the check: the flag stays 0.
TEST(InstallationCallsTest, SetVectorWithoutAnswerIsNotFound) {
    NetworkBench bench(machine_with(NetworkConfig{}));
    struct Silent : sim::InterruptHook {
        bool on_interrupt(sim::Machine&, uint8_t, sim::CpuRegisters&) override {
            ++calls;
            return true;
        }
        int calls = 0;
    } silent;
    bench.machine().set_vector(0x5C, 0x0300, 0x0010);
    bench.machine().set_vector(0x69, 0x0300, 0x0020);
    bench.machine().interrupt_table().hook(0x5C, &silent);
    bench.machine().interrupt_table().hook(0x69, &silent);
    EXPECT_EQ(probe_netbios(), 0);
    EXPECT_EQ(probe_decnet(), 0);
    EXPECT_EQ(silent.calls, 2);
    bench.machine().interrupt_table().unhook(0x5C, &silent);
    bench.machine().interrupt_table().unhook(0x69, &silent);
}

// Once both drivers are found the walk goes no further: how long the chain
// runs on behind the adaptor driver costs it nothing. Memory reads take
// virtual time, so the walk's length shows in the clock.
uint64_t chain_walk_ps(const NetworkConfig& network, bool cut_chain_behind_drivers) {
    NetworkBench bench(machine_with(network));
    if (cut_chain_behind_drivers) {
        // The last driver header before CON now ends the chain.
        sim::FarPointer header = sim::nul_device_header(bench.machine().config());
        uint8_t* memory = bench.machine().memory();
        auto word = [&](sim::FarPointer at, uint16_t offset) {
            const uint32_t a =
                sim::Machine::linear_address(at.segment, uint16_t(at.offset + offset));
            return static_cast<uint16_t>(memory[a] | memory[a + 1] << 8);
        };
        for (int drivers = (network.ndis ? 1 : 0) + (network.adaptor_driver ? 1 : 0); drivers > 0;
             --drivers) {
            header = sim::FarPointer{word(header, 2), word(header, 0)};
        }
        const uint32_t a = sim::Machine::linear_address(header.segment, header.offset);
        memory[a] = memory[a + 1] = 0xFF;
    }
    network_info = NetworkInfo{};
    const uint64_t start = bench.machine().now_ps();
    scan_device_chain();
    return bench.machine().now_ps() - start;
}

TEST(DeviceChainWalkTest, StopsAtTheAdaptorDriverOnceTheProtocolManagerIsKnown) {
    NetworkConfig both;
    both.ndis = both.adaptor_driver = true;
    EXPECT_EQ(chain_walk_ps(both, false), chain_walk_ps(both, true));

    // The clock does tell the walks apart when the chain has to be walked
    // to its end.
    NetworkConfig protman_only;
    protman_only.ndis = true;
    EXPECT_GT(chain_walk_ps(protman_only, false), chain_walk_ps(protman_only, true));
}

}  // namespace
