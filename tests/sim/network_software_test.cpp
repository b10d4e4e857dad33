// The simulated network software: each piece answers its own installation
// checks where the description puts it, leaves everything else to the
// handler before it, and sits in memory as the checks expect to find it.
#include "sim/network/network_software.h"
#include "sim/firmware/dos_tables.h"
#include "sim/firmware/firmware_gate.h"
#include "sim/simulated_pc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/firmware/firmware.h"
#include "sim/machine.h"

namespace {

using sim::CpuRegisters;
using sim::FarPointer;
using sim::Machine;
using sim::MachineConfig;
using sim::NetworkConfig;
using sim::NetworkSoftware;

// Removes the printer ports and the adaptor, so that the network software is tested alone. The
// description placed here does not load anything: each test also builds a NetworkSoftware from the
// same description, and that object does the answering.
MachineConfig machine_with(const NetworkConfig& network) {
    MachineConfig config;
    config.lpt.clear();
    config.adaptor.present = false;
    config.network = network;
    return config;
}

// Reads memory as the simulated program would: the offset wraps within its segment, so FFFFh is
// followed by 0000h. Zero bytes are kept in the result, which lets a test check a terminator.
std::string bytes_at(Machine& machine, FarPointer at, uint16_t length) {
    std::string text;
    for (uint16_t i = 0; i < length; ++i) {
        text += static_cast<char>(machine.memory()[Machine::linear_address(
            at.segment, static_cast<uint16_t>(at.offset + i))]);
    }
    return text;
}

// Puts the low byte first, as the processor stores words.
uint16_t word_at(Machine& machine, uint16_t segment, uint16_t offset) {
    const uint8_t* memory = machine.memory();
    return static_cast<uint16_t>(memory[Machine::linear_address(segment, offset)] |
                                 memory[Machine::linear_address(segment, offset + 1)] << 8);
}

// Names of the character devices and "<block>" for block devices, from NUL
// to the header whose next offset is FFFFh.
std::vector<std::string> device_chain(Machine& machine) {
    // Each header holds the next header's offset at 0 and segment at 2, the attributes at 4 and an
    // eight-character name at 10.
    std::vector<std::string> names;
    FarPointer header = sim::nul_device_header(machine.config());
    // A chain that loops back on itself would never reach FFFFh. After 64 headers the walk gives
    // up, records a failure and returns the names found so far.
    for (int guard = 0; guard < 64; ++guard) {
        const uint16_t attributes = word_at(machine, header.segment, header.offset + 4);
        // The cast is needed because the sum is an int, and braces do not allow narrowing it to
        // the 16-bit offset.
        std::string name = bytes_at(machine, {header.segment, uint16_t(header.offset + 10)}, 8);
        // Strips the blanks that pad the name. For an all-blank name the search returns npos, and
        // adding one wraps to 0, so the whole string is erased.
        name.erase(name.find_last_not_of(' ') + 1);
        // Bit 15 of the attributes marks a character device; a header without it is shown as a
        // block device.
        names.push_back((attributes & 0x8000) != 0 ? name : "<block " + name + ">");
        const uint16_t next = word_at(machine, header.segment, header.offset);
        if (next == 0xFFFF) return names;
        // The segment is read from the old header before the assignment replaces it.
        header = FarPointer{word_at(machine, header.segment, header.offset + 2), next};
    }
    ADD_FAILURE() << "device chain does not end";
    return names;
}

// One installation check: what is passed and what the software answers.
struct CheckCase {
    const char* name;
    NetworkConfig network;
    uint8_t number;
    uint16_t ax_in;
    uint16_t bx_in;
    uint16_t ax_out;
    // Where a function reports through carry, a case passes the opposite of the value it expects
    // back, so a handler that never touched the flag would fail.
    bool carry_in;  // the 5Fh functions report through carry; the others leave it
    bool carry_out;
};

// Takes a pointer to a member, so one helper can switch on any single piece and leave the rest at
// its default.
NetworkConfig only(bool NetworkConfig::*flag) {
    NetworkConfig network;
    network.*flag = true;
    return network;
}

// Moves a piece to the vector where the decnet check calls, to show what that check meets when
// other software sits there.
NetworkConfig on_vector_69h(bool NetworkConfig::*flag, uint8_t NetworkConfig::*vector) {
    NetworkConfig network = only(flag);
    network.*vector = 0x69;
    return network;
}

// The other program has no flag of its own: giving it a vector or a multiplex number is what makes
// it present.
NetworkConfig other_program(uint8_t NetworkConfig::*place, uint8_t number) {
    NetworkConfig network;
    network.*place = number;
    return network;
}

// The multiplex number is what the caller must pass in AH, so lsl_on(0xC0) answers AX=C000h.
NetworkConfig lsl_on(uint8_t number) {
    NetworkConfig network = only(&NetworkConfig::odi_lsl);
    network.lsl_multiplex = number;
    return network;
}

class InstallationCheckTest : public testing::TestWithParam<CheckCase> {};

TEST_P(InstallationCheckTest, AnswersAsTheSoftwareDoes) {
    const CheckCase& check = GetParam();
    sim::SimulatedPc pc{machine_with(check.network)};
    Machine& machine = pc.machine;
    // Building the object hooks the interrupts and destroying it gives them back, so it must live
    // through the call. Declared after pc, it is destroyed first, while the machine still exists.
    NetworkSoftware software(machine, pc.dos, check.network);
    CpuRegisters regs;
    regs.ax = check.ax_in;
    regs.bx = check.bx_in;
    regs.carry = check.carry_in;
    // Stops the test if nobody answered, since the registers would then say nothing about the
    // software.
    ASSERT_TRUE(sim::FirmwareGate(machine, pc.dos).interrupt(check.number, regs));
    EXPECT_EQ(regs.ax, check.ax_out);
    EXPECT_EQ(regs.carry, check.carry_out);
    // A refusal is an answer too: the software sets carry or an error code, and the machine
    // records no fault.
    EXPECT_TRUE(machine.faults().empty());
}

// The values are positional: name, description, interrupt, AX in, BX in, AX out, carry in, carry
// out. The lantastic_flags case, for example, calls INT 21h with AX=5F9Ah and carry set, and
// expects the same AX with carry clear. Cases named "refuses" send one product's private call to
// another and expect an error. The names become test names, so they must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    EachSoftware, InstallationCheckTest,
    testing::Values(
        CheckCase{"ipx", only(&NetworkConfig::ipx), 0x2F, 0x7A00, 0, 0x7AFF, false, false},
        CheckCase{"lsl_c0", lsl_on(0xC0), 0x2F, 0xC000, 0, 0xC0FF, false, false},
        CheckCase{"lsl_ff", lsl_on(0xFF), 0x2F, 0xFF00, 0, 0xFFFF, false, false},
        CheckCase{"netware_multiplex", only(&NetworkConfig::netware_shell), 0x2F, 0x7AFE, 0, 0x7AFF,
                  false, false},
        CheckCase{"banyan_multiplex", only(&NetworkConfig::banyan_vines), 0x2F, 0xD701, 0, 0x0000,
                  false, false},
        CheckCase{"decnet", only(&NetworkConfig::decnet), 0x69, 0x0100, 0, 0x01FF, false, false},
        CheckCase{"lantastic_redirector", only(&NetworkConfig::lantastic), 0x2F, 0xB800, 0, 0xB8FF,
                  false, false},
        CheckCase{"lantastic_flags", only(&NetworkConfig::lantastic), 0x21, 0x5F9A, 0, 0x5F9A, true,
                  false},
        CheckCase{"lantastic_network", only(&NetworkConfig::lantastic), 0x2A, 0x0000, 0, 0xFF00,
                  false, false},
        CheckCase{"lantastic_refuses_lan_manager_call", only(&NetworkConfig::lantastic), 0x21,
                  0x5F44, 0, 0x0001, false, true},
        CheckCase{"lan_manager_redirector", only(&NetworkConfig::lan_manager), 0x2F, 0xB800, 0,
                  0xB8FF, false, false},
        CheckCase{"lan_manager_network", only(&NetworkConfig::lan_manager), 0x2A, 0x0000, 0, 0xFF00,
                  false, false},
        CheckCase{"lan_manager_info", only(&NetworkConfig::lan_manager), 0x21, 0x5F44, 0, 0x0000,
                  true, false},
        CheckCase{"lan_manager_refuses_lantastic_call", only(&NetworkConfig::lan_manager), 0x21,
                  0x5F9A, 0, 0x0001, false, true},
        CheckCase{"other_redirector", only(&NetworkConfig::redirector), 0x2F, 0xB800, 0, 0xB8FF,
                  false, false},
        CheckCase{"other_redirector_network", only(&NetworkConfig::redirector), 0x2A, 0x0000, 0,
                  0xFF00, false, false},
        CheckCase{"other_redirector_refuses_lantastic_call", only(&NetworkConfig::redirector), 0x21,
                  0x5F9A, 0, 0x0001, false, true},
        CheckCase{"other_redirector_refuses_lan_manager_call", only(&NetworkConfig::redirector),
                  0x21, 0x5F44, 0, 0x0001, false, true},
        // driver_info whatever AL holds: the basic function set, carry clear.
        CheckCase{
            "packet_driver_on_69h",
            on_vector_69h(&NetworkConfig::packet_driver, &NetworkConfig::packet_driver_vector),
            0x69, 0x0100, 0, 0x0101, true, false},
        CheckCase{"packet_driver_refuses_other_functions", only(&NetworkConfig::packet_driver),
                  0x60, 0x0700, 0, 0x0700, false, true},
        // Check service with service ID 00h: invalid ID.
        CheckCase{"banyan_on_69h",
                  on_vector_69h(&NetworkConfig::banyan_vines, &NetworkConfig::banyan_vector), 0x69,
                  0x0100, 0, 0x0002, false, false},
        CheckCase{"banyan_communications_service", only(&NetworkConfig::banyan_vines), 0x61, 0x0101,
                  0, 0x0000, false, false},
        CheckCase{"other_program_on_69h", other_program(&NetworkConfig::other_vector, 0x69), 0x69,
                  0x0100, 0, 0x0100, false, false},
        CheckCase{"other_program_on_c0h", other_program(&NetworkConfig::other_multiplex, 0xC0),
                  0x2F, 0xC000, 0, 0xC0FF, false, false}),
    [](const testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

// Loads both pieces on INT 2Fh at once, so each must recognise its own AH and let the other's
// pass.
TEST(NetworkSoftwareTest, IpxAndLslPointAtTheirEntryAndSignature) {
    NetworkConfig network = lsl_on(0xD0);
    network.ipx = true;
    sim::SimulatedPc pc{machine_with(network)};
    Machine& machine = pc.machine;
    NetworkSoftware software(machine, pc.dos, network);

    CpuRegisters ipx;
    ipx.ax = 0x7A00;
    ASSERT_TRUE(sim::FirmwareGate(machine, pc.dos).interrupt(0x2F, ipx));
    // ES:DI is an entry that a program reaches by a far call, so the code there has to return to
    // its caller at once.
    EXPECT_EQ(machine.memory()[Machine::linear_address(ipx.es, ipx.di)], 0xCB);  // far return

    CpuRegisters lsl;
    lsl.ax = 0xD000;
    ASSERT_TRUE(sim::FirmwareGate(machine, pc.dos).interrupt(0x2F, lsl));
    // The answer leaves ES:SI on an eight-byte signature, by which a caller can tell this software
    // from another program on the same number.
    EXPECT_EQ(bytes_at(machine, {lsl.es, lsl.si}, 8), "LINKSUP$");
}

// Other numbers in the range must stay free for other programs, so all 64 from C0h to FFh are
// tried and exactly one may answer.
TEST(NetworkSoftwareTest, LslAnswersOnlyOnItsOwnMultiplexNumber) {
    const NetworkConfig network = lsl_on(0xE5);
    sim::SimulatedPc pc{machine_with(network)};
    Machine& machine = pc.machine;
    NetworkSoftware software(machine, pc.dos, network);
    // The counter is wider than a byte because a uint8_t could never exceed FFh, and the loop
    // would not end.
    for (unsigned number = 0xC0; number <= 0xFF; ++number) {
        CpuRegisters regs;
        regs.ax = static_cast<uint16_t>(number << 8);
        // Asks the software directly instead of going through the gate, where DOS's default also
        // answers INT 2Fh and would hide that the software had declined.
        EXPECT_EQ(software.on_interrupt(machine, 0x2F, regs), number == 0xE5) << number;
    }
}

// Switches off only the INT 2Fh answer. The shell must then decline 7AFEh but still give its
// station number through INT 21h.
TEST(NetworkSoftwareTest, NetwareShellGivesItsStationNumber) {
    NetworkConfig network = only(&NetworkConfig::netware_shell);
    network.netware_multiplex = false;
    sim::SimulatedPc pc{machine_with(network)};
    Machine& machine = pc.machine;
    NetworkSoftware software(machine, pc.dos, network);

    CpuRegisters multiplex;
    multiplex.ax = 0x7AFE;
    EXPECT_FALSE(software.on_interrupt(machine, 0x2F, multiplex));

    CpuRegisters station;
    station.ax = 0xDC00;
    ASSERT_TRUE(sim::FirmwareGate(machine, pc.dos).interrupt(0x21, station));
    // The number is returned as text: CL=30h is '0' and CH=31h is '1'.
    EXPECT_EQ(station.cx, 0x3130);  // "01": CL first digit, CH second
    EXPECT_EQ(station.ax & 0xFF, 1);
}

TEST(NetworkSoftwareTest, NetbiosRejectsTheUnknownCommandInTheNcb) {
    const NetworkConfig network = only(&NetworkConfig::netbios);
    sim::SimulatedPc pc{machine_with(network)};
    Machine& machine = pc.machine;
    NetworkSoftware software(machine, pc.dos, network);
    const FarPointer handler = machine.vector(0x5C);
    // The vector must lead somewhere, as a program may look at it before calling and a call
    // through an empty vector faults.
    EXPECT_FALSE(handler.segment == 0 && handler.offset == 0);

    const uint16_t ncb_segment = 0x2000, ncb_offset = 0x0040;
    // The command is the first byte of the NCB, and the return code goes into the byte after it.
    // 7Fh serves as a command that the software does not know.
    machine.memory()[Machine::linear_address(ncb_segment, ncb_offset)] = 0x7F;
    CpuRegisters regs;
    regs.es = ncb_segment;
    regs.bx = ncb_offset;
    ASSERT_TRUE(sim::FirmwareGate(machine, pc.dos).interrupt(0x5C, regs));
    EXPECT_EQ(machine.memory()[Machine::linear_address(ncb_segment, ncb_offset + 1)], 0x03);
    // The handler may write the return code but must leave the caller's command as it was.
    EXPECT_EQ(machine.memory()[Machine::linear_address(ncb_segment, ncb_offset)], 0x7F);
}

// The configured code replaces the default 03h and has to appear in two places: byte 1 of the NCB,
// here 2000:0041, and AL.
TEST(NetworkSoftwareTest, NetbiosReturnCodeIsTheDescribedOne) {
    NetworkConfig network = only(&NetworkConfig::netbios);
    network.netbios_return_code = 0xFB;
    sim::SimulatedPc pc{machine_with(network)};
    Machine& machine = pc.machine;
    NetworkSoftware software(machine, pc.dos, network);
    CpuRegisters regs;
    regs.es = 0x2000;
    regs.bx = 0x0040;
    ASSERT_TRUE(sim::FirmwareGate(machine, pc.dos).interrupt(0x5C, regs));
    EXPECT_EQ(machine.memory()[Machine::linear_address(0x2000, 0x0041)], 0xFB);
    EXPECT_EQ(regs.ax & 0xFF, 0xFB);
}

TEST(NetworkSoftwareTest, PacketDriverInfoNamesTheDriverAndTheOtherProgramsGiveNothingBack) {
    NetworkConfig network =
        on_vector_69h(&NetworkConfig::packet_driver, &NetworkConfig::packet_driver_vector);
    network.other_multiplex = 0xC0;
    sim::SimulatedPc pc{machine_with(network)};
    Machine& machine = pc.machine;
    NetworkSoftware software(machine, pc.dos, network);
    CpuRegisters info;
    // AH=01h selects driver_info. AL=FFh here, where the table above passes 00h, shows that AL
    // does not decide the answer.
    info.ax = 0x01FF;
    ASSERT_TRUE(sim::FirmwareGate(machine, pc.dos).interrupt(0x69, info));
    EXPECT_EQ(info.cx >> 8, 1);  // class: DIX Ethernet
    // The explicit length keeps the final zero in the expected string, so seven characters and
    // their terminator are compared.
    EXPECT_EQ(bytes_at(machine, FarPointer{info.ds, info.si}, 8), std::string("TVK4200\0", 8));

    CpuRegisters check;
    check.ax = 0xC000;
    // ES and SI hold marker values, so the test can show that this program sets AL alone and hands
    // back no pointer, unlike the LSL, which returns a signature address.
    check.es = 0x1234;
    check.si = 0x5678;
    ASSERT_TRUE(sim::FirmwareGate(machine, pc.dos).interrupt(0x2F, check));
    EXPECT_EQ(check.ax, 0xC0FF);
    EXPECT_EQ(check.es, 0x1234);
    EXPECT_EQ(check.si, 0x5678);
    EXPECT_TRUE(machine.faults().empty());
}

// Programs look for these signatures in memory without calling the interrupt, so their distance
// from the handler matters: the packet driver's begins three bytes after the entry, and the other
// ends right before its entry.
TEST(NetworkSoftwareTest, SignaturesSitWhereTheirVectorsPoint) {
    NetworkConfig network;
    network.packet_driver = true;
    network.packet_driver_vector = 0x80;
    network.banyan_vines = true;
    network.banyan_vector = 0x66;
    sim::SimulatedPc pc{machine_with(network)};
    Machine& machine = pc.machine;
    NetworkSoftware software(machine, pc.dos, network);

    const FarPointer packet = machine.vector(0x80);
    EXPECT_EQ(bytes_at(machine, {packet.segment, uint16_t(packet.offset + 3)}, 8), "PKT DRVR");
    const FarPointer banyan = machine.vector(0x66);
    // Four bytes are subtracted from the offset, so the handler cannot sit at the very start of
    // its segment without the offset wrapping.
    EXPECT_EQ(bytes_at(machine, {banyan.segment, uint16_t(banyan.offset - 4)}, 4), "BANV");
    // Nothing else of the user range was touched.
    for (unsigned vector = 0x60; vector <= 0xFF; ++vector) {
        // Both occupied vectors were moved from their defaults, so this loop would also catch
        // software that still filled its default vector.
        if (vector == 0x80 || vector == 0x66) continue;
        const FarPointer other = machine.vector(static_cast<uint8_t>(vector));
        EXPECT_TRUE(other.segment == 0 && other.offset == 0) << vector;
    }
}

// The INT 2Fh answer and the signature are independent: with the first switched off, the second
// must still be found at the vector.
TEST(NetworkSoftwareTest, BanyanWithoutMultiplexShowsOnlyItsSignature) {
    NetworkConfig network = only(&NetworkConfig::banyan_vines);
    network.banyan_multiplex = false;
    sim::SimulatedPc pc{machine_with(network)};
    Machine& machine = pc.machine;
    NetworkSoftware software(machine, pc.dos, network);
    CpuRegisters regs;
    regs.ax = 0xD701;
    EXPECT_FALSE(software.on_interrupt(machine, 0x2F, regs));
    const FarPointer handler = machine.vector(network.banyan_vector);
    EXPECT_EQ(bytes_at(machine, {handler.segment, uint16_t(handler.offset - 4)}, 4), "BANV");
}

// Compares with a second machine on which no NetworkSoftware was ever built, so the expected
// device chain need not be spelled out here.
TEST(NetworkSoftwareTest, NothingLoadedLeavesVectorsAndChainAlone) {
    const NetworkConfig network;
    sim::SimulatedPc bare_pc{machine_with(network)};
    Machine& bare = bare_pc.machine;
    const std::vector<std::string> dos_chain = device_chain(bare);
    sim::SimulatedPc pc{machine_with(network)};
    Machine& machine = pc.machine;
    NetworkSoftware software(machine, pc.dos, network);
    EXPECT_EQ(device_chain(machine), dos_chain);
    for (uint8_t vector : {0x5C, 0x69, 0x60, 0x61}) {
        const FarPointer handler = machine.vector(vector);
        EXPECT_TRUE(handler.segment == 0 && handler.offset == 0) << int(vector);
    }
    // These are the installation checks the pieces answer when loaded. The software is asked
    // directly, and with nothing loaded it must decline each one.
    for (uint16_t ax : {0x7A00, 0x7AFE, 0xC000, 0xD701, 0xB800}) {
        CpuRegisters regs;
        regs.ax = ax;
        EXPECT_FALSE(software.on_interrupt(machine, 0x2F, regs)) << ax;
    }
}

struct ChainCase {
    const char* name;
    bool ndis;
    bool adaptor_driver;
    bool adaptor_first;
    bool adaptor_block;
    // Ending the list at CON proves that no further header was slipped in between the drivers and
    // DOS's own devices.
    std::vector<std::string> head;  // NUL and what follows it, up to CON
};

class DeviceChainTest : public testing::TestWithParam<ChainCase> {};

TEST_P(DeviceChainTest, DriversAreLinkedAfterNul) {
    const ChainCase& chain = GetParam();
    NetworkConfig network;
    network.ndis = chain.ndis;
    network.adaptor_driver = chain.adaptor_driver;
    network.adaptor_driver_before_protman = chain.adaptor_first;
    network.adaptor_driver_block = chain.adaptor_block;
    sim::SimulatedPc pc{machine_with(network)};
    Machine& machine = pc.machine;
    NetworkSoftware software(machine, pc.dos, network);
    const std::vector<std::string> names = device_chain(machine);
    // Must hold before the next statement, which takes as many names as head contains and would
    // run past the end of a shorter chain.
    ASSERT_GT(names.size(), chain.head.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + chain.head.size()),
              chain.head);
    // The last DOS device is still reached, so linking the drivers in did not cut off the rest of
    // the chain.
    EXPECT_EQ(names.back(), "COM4");
}

// The four flags are, in order, ndis, adaptor_driver, adaptor_first and adaptor_block. The first
// two cases load the same drivers and differ only in adaptor_first, which swaps their places after
// NUL.
INSTANTIATE_TEST_SUITE_P(
    Orders, DeviceChainTest,
    testing::Values(ChainCase{"protman_then_adaptor",
                              true,
                              true,
                              false,
                              false,
                              {"NUL", "PROTMAN$", "TVK4200$", "CON"}},
                    ChainCase{"adaptor_then_protman",
                              true,
                              true,
                              true,
                              false,
                              {"NUL", "TVK4200$", "PROTMAN$", "CON"}},
                    ChainCase{
                        "adaptor_alone", false, true, false, false, {"NUL", "TVK4200$", "CON"}},
                    ChainCase{"adaptor_as_block_device",
                              false,
                              true,
                              false,
                              true,
                              {"NUL", "<block TVK4200$>", "CON"}}),
    [](const testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

TEST(NetworkSoftwareTest, UnloadingGivesTheInterruptsBack) {
    NetworkConfig network = only(&NetworkConfig::ipx);
    sim::SimulatedPc pc{machine_with(network)};
    Machine& machine = pc.machine;
    {
        // The inner scope ends the software's life, and its destructor has to take the hooks out
        // again.
        NetworkSoftware software(machine, pc.dos, network);
        CpuRegisters regs;
        regs.ax = 0x7A00;
        ASSERT_TRUE(sim::FirmwareGate(machine, pc.dos).interrupt(0x2F, regs));
        EXPECT_EQ(regs.ax, 0x7AFF);
    }
    CpuRegisters regs;
    regs.ax = 0x7A00;
    sim::FirmwareGate(machine, pc.dos).interrupt(0x2F, regs);
    // AL=FFh would mean that the software still answers. The test does not fix what else the call
    // returns.
    EXPECT_NE(regs.ax & 0xFF, 0xFF);
}

// network_config_problem returns a message, or an empty string when the pieces can be loaded
// together. The cases check only whether there is a message, not its text.
TEST(NetworkConfigProblemTest, PlacesThatCannotHoldTheSoftware) {
    struct Case {
        NetworkConfig network;
        bool problem;
    };
    // Applies a change to a default description and returns the copy, so each case begins from the
    // same state and names only what it alters.
    auto with = [](auto change) {
        NetworkConfig network;
        change(network);
        return network;
    };
    const Case cases[] = {
        {NetworkConfig{}, false},
        {with([](NetworkConfig& n) {
             n.packet_driver = true;
             n.packet_driver_vector = 0x81;
         }),
         false},
        {with([](NetworkConfig& n) {
             n.packet_driver = true;
             // 21h is the DOS service interrupt and lies outside the range open to a packet
             // driver.
             n.packet_driver_vector = 0x21;
         }),
         true},
        {with([](NetworkConfig& n) {
             n.banyan_vines = true;
             // 5Ch belongs to NetBIOS and is refused even though no NetBIOS is loaded in this
             // case.
             n.banyan_vector = 0x5C;
         }),
         true},
        {with([](NetworkConfig& n) {
             n.packet_driver = n.banyan_vines = true;
             // Each vector would be allowed alone; the problem is that two loaded pieces share it.
             n.packet_driver_vector = n.banyan_vector = 0x62;
         }),
         true},
        // Unloaded software occupies nothing.
        {with([](NetworkConfig& n) { n.packet_driver_vector = n.banyan_vector = 0x62; }), false},
        {with([](NetworkConfig& n) {
             // decnet has no vector setting and is fixed at 69h, so a packet driver there collides
             // with it.
             n.decnet = n.packet_driver = true;
             n.packet_driver_vector = 0x69;
         }),
         true},
        {with([](NetworkConfig& n) {
             n.odi_lsl = true;
             // B8h in AH is the redirector's installation check, and 7Ah in the next case is the
             // one IPX answers; the LSL may take neither.
             n.lsl_multiplex = 0xB8;
         }),
         true},
        {with([](NetworkConfig& n) {
             n.odi_lsl = true;
             n.lsl_multiplex = 0x7A;
         }),
         true},
        {with([](NetworkConfig& n) {
             n.odi_lsl = true;
             // The permitted numbers begin below the C0h at which the test above starts its scan.
             n.lsl_multiplex = 0xBF;
         }),
         false},
        // Any one piece may hold vector 69h; the other program takes any free
        // user vector and any free application multiplex number.
        {with([](NetworkConfig& n) {
             n.packet_driver = true;
             n.packet_driver_vector = 0x69;
         }),
         false},
        {with([](NetworkConfig& n) {
             n.banyan_vines = true;
             n.banyan_vector = 0x69;
         }),
         false},
        {with([](NetworkConfig& n) { n.other_vector = 0x69; }), false},
        {with([](NetworkConfig& n) {
             n.decnet = true;
             n.other_vector = 0x69;
         }),
         true},
        {with([](NetworkConfig& n) {
             n.packet_driver = true;
             // The packet driver's vector is not set here. The clash arises because 60h is its
             // default.
             n.other_vector = 0x60;
         }),
         true},
        {with([](NetworkConfig& n) { n.other_vector = 0x5C; }), true},
        {with([](NetworkConfig& n) {
             n.odi_lsl = true;
             // C0h is also the LSL's default number. The next case moves the LSL to C1h, and the
             // same other program is then accepted.
             n.other_multiplex = 0xC0;
         }),
         true},
        {with([](NetworkConfig& n) {
             n.odi_lsl = true;
             n.lsl_multiplex = 0xC1;
             n.other_multiplex = 0xC0;
         }),
         false},
        {with([](NetworkConfig& n) { n.other_multiplex = 0xB8; }), true},
        {with([](NetworkConfig& n) { n.other_multiplex = 0x7A; }), true},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        // The message is turned into a yes or no and compared with the table. The index is printed
        // because the cases have no names.
        EXPECT_EQ(!sim::network_config_problem(cases[i].network).empty(), cases[i].problem) << i;
    }
}

}  // namespace
