#include "sim/network/network_software.h"

#include <algorithm>

#include "sim/network/network_interrupts.h"
#include "sim/network/resident_memory.h"
#include "sim/x86/opcodes.h"

namespace sim {

namespace {

// Each resident piece gets one small block: a stub, a signature or a header.
constexpr uint16_t kPieceParagraphs = 2;

// The NetWare shell's connection: station 1, which it also gives as the two
// ASCII digits "01" in CL and CH.
constexpr uint8_t kNetwareConnection = 1;
constexpr uint16_t kNetwareStationDigits = ('1' << 8) | '0';

// The redirector check answers with the installed components in BX: the
// redirector itself (bit 3).
constexpr uint16_t kRedirectorComponents = 0x0008;

// A packet driver's handler: a short jump over its signature, the signature
// "PKT DRVR" and a zero at handler + 3, then the code; the driver's name,
// which driver_info points DS:SI at, follows.
const uint8_t kPacketDriverHandler[] = {
    x86::kJmpShortOpcode, 0x0A, x86::kNopOpcode, 'P', 'K', 'T', ' ', 'D', 'R', 'V', 'R', 0,
    x86::kIretOpcode};
const char kPacketDriverName[] = "TVK4200";
// driver_info: packet driver interface 1.09, class 1 (DIX Ethernet), basic functions.
constexpr uint16_t kPacketDriverVersion = 0x0009;
constexpr uint8_t kPacketClassEthernet = 0x01;
constexpr uint16_t kPacketTypeAny = 0xFFFF;
constexpr uint8_t kPacketBasicFunctions = 0x01;
// Another resident program's handler: it returns every call as it came.
const uint8_t kOtherProgramHandler[] = {x86::kIretOpcode};
// VINES keeps "BANV" in the four bytes just before the handler of its vector.
const uint8_t kBanyanStub[] = {'B', 'A', 'N', 'V', x86::kIretOpcode};
constexpr uint16_t kBanyanHandlerOffset = 4;
// The LSL's signature, to which its installation check points ES:SI, and
// its far entry point behind it.
const uint8_t kLslStub[] = {'L', 'I', 'N', 'K', 'S', 'U', 'P', '$', x86::kRetfOpcode};
constexpr uint16_t kLslEntryOffset = 8;

const char kProtocolManagerName[9] = "PROTMAN$";
const char kAdaptorDriverName[9] = "TVK4200$";

constexpr uint8_t kFirstApplicationMultiplex = 0x80;  // 00h-7Fh belong to DOS

std::string hex2(uint8_t value) {
    static const char kDigits[] = "0123456789ABCDEF";
    return std::string{kDigits[value >> 4], kDigits[value & 0x0F]} + "h";
}

}  // namespace

NetworkSoftware::NetworkSoftware(Machine& machine, DosProcess& dos, const NetworkConfig& config)
    : machine_(machine), dos_(dos), config_(config) {
    if (config_.netbios) load_netbios();
    if (config_.ipx) load_ipx();
    if (config_.odi_lsl) load_lsl();
    load_device_drivers();
    if (config_.packet_driver) load_packet_driver();
    if (config_.banyan_vines) load_banyan();
    if (config_.decnet) load_decnet();
    load_other_program();
    if (config_.netware_shell) {
        hook(kIntMultiplex);
        hook(kIntDos);
    }
    if (config_.other_multiplex != 0) hook(kIntMultiplex);
    if (redirector_loaded()) {
        hook(kIntMultiplex);
        hook(kIntNetwork);
        hook(kIntDos);
    }
}

NetworkSoftware::~NetworkSoftware() {
    for (uint8_t number : hooked_) machine_.interrupt_table().unhook(number, this);
}

void NetworkSoftware::hook(uint8_t number) {
    if (std::find(hooked_.begin(), hooked_.end(), number) != hooked_.end()) return;
    machine_.interrupt_table().hook(number, this);
    hooked_.push_back(number);
}

void NetworkSoftware::load_netbios() {
    const uint16_t segment = allocate_resident_paragraphs(dos_, kPieceParagraphs);
    const uint8_t handler = x86::kIretOpcode;
    put_bytes(machine_, segment, 0, &handler, 1);
    machine_.set_vector(kIntNetbios, segment, 0);
    hook(kIntNetbios);
}

void NetworkSoftware::load_ipx() {
    const uint16_t segment = allocate_resident_paragraphs(dos_, kPieceParagraphs);
    const uint8_t entry = x86::kRetfOpcode;
    put_bytes(machine_, segment, 0, &entry, 1);
    ipx_entry_ = FarPointer{segment, 0};
    hook(kIntMultiplex);
}

void NetworkSoftware::load_lsl() {
    const uint16_t segment = allocate_resident_paragraphs(dos_, kPieceParagraphs);
    put_bytes(machine_, segment, 0, kLslStub, sizeof kLslStub);
    lsl_signature_ = FarPointer{segment, 0};
    lsl_entry_ = FarPointer{segment, kLslEntryOffset};
    hook(kIntMultiplex);
}

void NetworkSoftware::load_device_drivers() {
    // DOS links each driver it loads right after NUL, so the one loaded last
    // comes first in the chain.
    const bool adaptor_first = config_.adaptor_driver_before_protman;
    const uint16_t adaptor_attributes =
        config_.adaptor_driver_block ? uint16_t{0x0000}
                                     : static_cast<uint16_t>(kDeviceCharacter | kDeviceIoctl);
    const uint16_t protman_attributes = static_cast<uint16_t>(kDeviceCharacter | kDeviceIoctl);
    auto load_adaptor_driver = [&] {
        if (!config_.adaptor_driver) return;
        adaptor_driver_segment_ = allocate_resident_paragraphs(dos_, kPieceParagraphs);
        link_device_after_nul(machine_, adaptor_driver_segment_, adaptor_attributes,
                              kAdaptorDriverName);
    };
    auto load_protocol_manager = [&] {
        if (!config_.ndis) return;
        protman_segment_ = allocate_resident_paragraphs(dos_, kPieceParagraphs);
        link_device_after_nul(machine_, protman_segment_, protman_attributes, kProtocolManagerName);
    };
    if (adaptor_first) {
        load_protocol_manager();
        load_adaptor_driver();
    } else {
        load_adaptor_driver();
        load_protocol_manager();
    }
}

void NetworkSoftware::load_packet_driver() {
    const uint16_t segment = allocate_resident_paragraphs(dos_, kPieceParagraphs);
    put_bytes(machine_, segment, 0, kPacketDriverHandler, sizeof kPacketDriverHandler);
    const uint16_t name = sizeof kPacketDriverHandler;
    put_bytes(machine_, segment, name, kPacketDriverName, sizeof kPacketDriverName);
    packet_driver_name_ = FarPointer{segment, name};
    machine_.set_vector(config_.packet_driver_vector, segment, 0);
    hook(config_.packet_driver_vector);
}

void NetworkSoftware::load_banyan() {
    const uint16_t segment = allocate_resident_paragraphs(dos_, kPieceParagraphs);
    put_bytes(machine_, segment, 0, kBanyanStub, sizeof kBanyanStub);
    machine_.set_vector(config_.banyan_vector, segment, kBanyanHandlerOffset);
    hook(config_.banyan_vector);
    if (config_.banyan_multiplex) hook(kIntMultiplex);
}

void NetworkSoftware::load_decnet() {
    const uint16_t segment = allocate_resident_paragraphs(dos_, kPieceParagraphs);
    const uint8_t handler = x86::kIretOpcode;
    put_bytes(machine_, segment, 0, &handler, 1);
    machine_.set_vector(kIntDecnet, segment, 0);
    hook(kIntDecnet);
}

void NetworkSoftware::load_other_program() {
    if (config_.other_vector == 0) return;
    const uint16_t segment = allocate_resident_paragraphs(dos_, kPieceParagraphs);
    put_bytes(machine_, segment, 0, kOtherProgramHandler, sizeof kOtherProgramHandler);
    machine_.set_vector(config_.other_vector, segment, 0);
    hook(config_.other_vector);
}

bool NetworkSoftware::on_interrupt(Machine& /*machine*/, uint8_t number, CpuRegisters& regs) {
    switch (number) {
        case kIntMultiplex:
            return answer_multiplex(regs);
        case kIntDos:
            return answer_dos(regs);
        case kIntNetwork:
            return answer_network(regs);
        default:
            break;
    }
    // A user vector belongs to the one piece that set it (network_config_problem
    // refuses two on one vector), whatever its number: INT 69h may reach a
    // packet driver or VINES as well as DECnet.
    if (config_.netbios && number == kIntNetbios) return answer_netbios(regs);
    if (config_.decnet && number == kIntDecnet) return answer_decnet(regs);
    if (config_.packet_driver && number == config_.packet_driver_vector) {
        return answer_packet_driver(regs);
    }
    if (config_.banyan_vines && number == config_.banyan_vector) return answer_banyan(regs);
    // The other program's handler is an IRET.
    return config_.other_vector != 0 && number == config_.other_vector;
}

bool NetworkSoftware::answer_multiplex(CpuRegisters& regs) const {
    const uint8_t number = reg_high(regs.ax);
    const uint8_t function = reg_low(regs.ax);
    if (config_.ipx && number == kMultiplexIpx && function == kMultiplexInstallationCheck) {
        set_reg_low(regs.ax, kMultiplexInstalled);
        regs.es = ipx_entry_.segment;
        regs.di = ipx_entry_.offset;
        return true;
    }
    if (config_.netware_shell && config_.netware_multiplex && number == kMultiplexIpx &&
        function == kMultiplexNetwareShell) {
        set_reg_low(regs.ax, kMultiplexInstalled);
        return true;
    }
    if (config_.odi_lsl && number == config_.lsl_multiplex &&
        function == kMultiplexInstallationCheck) {
        set_reg_low(regs.ax, kMultiplexInstalled);
        regs.es = lsl_signature_.segment;
        regs.si = lsl_signature_.offset;
        regs.dx = lsl_entry_.segment;
        regs.bx = lsl_entry_.offset;
        return true;
    }
    if (config_.banyan_vines && config_.banyan_multiplex && number == kMultiplexBanyan &&
        function == kMultiplexBanyanCheck) {
        regs.ax = 0x0000;
        regs.bx = config_.banyan_vector;
        return true;
    }
    if (config_.other_multiplex != 0 && number == config_.other_multiplex &&
        function == kMultiplexInstallationCheck) {
        // A program's own installation check: "installed", and nothing in
        // ES:SI, which keep what the caller passed.
        set_reg_low(regs.ax, kMultiplexInstalled);
        return true;
    }
    if (redirector_loaded() && number == kMultiplexRedirector &&
        function == kMultiplexInstallationCheck) {
        set_reg_low(regs.ax, kMultiplexInstalled);
        regs.bx = kRedirectorComponents;
        return true;
    }
    return false;
}

bool NetworkSoftware::answer_dos(CpuRegisters& regs) const {
    const uint8_t function = reg_high(regs.ax);
    if (config_.netware_shell && config_.netware_station_number && function == kDosStationNumber) {
        set_reg_low(regs.ax, kNetwareConnection);
        regs.cx = kNetwareStationDigits;
        return true;
    }
    if (!redirector_loaded() || function != kDosNetworkRedirect) return false;
    const uint8_t subfunction = reg_low(regs.ax);
    if (config_.lantastic && subfunction == kDosLantasticFlags) {
        regs.dx = 0x0000;
        regs.carry = false;
        return true;
    }
    if (config_.lan_manager && subfunction == kDosLanManagerInfo) {
        regs.ax = 0x0000;
        regs.carry = false;
        return true;
    }
    // The redirector owns the network functions of AH=5Fh and refuses the
    // ones it does not know.
    regs.ax = kDosErrorInvalidFunction;
    regs.carry = true;
    return true;
}

bool NetworkSoftware::answer_network(CpuRegisters& regs) const {
    if (!redirector_loaded() || reg_high(regs.ax) != kNetworkInstallationCheck) return false;
    set_reg_high(regs.ax, kNetworkInstalled);
    return true;
}

bool NetworkSoftware::answer_netbios(CpuRegisters& regs) const {
    // Only the installation check's answer is modelled: every command comes
    // back as not known, with the return code in the NCB and in AL.
    const uint8_t code = config_.netbios_return_code;
    put_bytes(machine_, regs.es, static_cast<uint16_t>(regs.bx + kNcbReturnCode), &code, 1);
    set_reg_low(regs.ax, code);
    return true;
}

bool NetworkSoftware::answer_decnet(CpuRegisters& regs) const {
    if (regs.ax != kDecnetInstallationCheck) return false;
    set_reg_low(regs.ax, kDecnetInstalled);
    return true;
}

// The driver dispatches on AH alone: AX=0100h is driver_info whatever AL
// holds, and it answers with the basic function set in AL.
bool NetworkSoftware::answer_packet_driver(CpuRegisters& regs) const {
    if (reg_high(regs.ax) != kPacketDriverInfo) {
        set_reg_high(regs.dx, kPacketBadCommand);
        regs.carry = true;
        return true;
    }
    regs.bx = kPacketDriverVersion;
    regs.cx = static_cast<uint16_t>(kPacketClassEthernet << 8);  // CH class, CL number 0
    regs.dx = kPacketTypeAny;
    regs.ds = packet_driver_name_.segment;
    regs.si = packet_driver_name_.offset;
    set_reg_low(regs.ax, kPacketBasicFunctions);
    regs.carry = false;
    return true;
}

// VINES answers AH=01h (check service AL) and refuses every other function.
bool NetworkSoftware::answer_banyan(CpuRegisters& regs) const {
    if (reg_high(regs.ax) != kBanyanCheckService) {
        regs.ax = kBanyanInvalidFunction;
        return true;
    }
    regs.ax = reg_low(regs.ax) == kBanyanCommunications ? kBanyanInstalled : kBanyanInvalidId;
    return true;
}

std::string network_config_problem(const NetworkConfig& config) {
    // The user vectors each loaded piece sets, with its name.
    struct Holder {
        uint8_t vector;
        const char* name;
    };
    std::vector<Holder> holders;
    if (config.packet_driver) holders.push_back({config.packet_driver_vector, "the packet driver"});
    if (config.banyan_vines) holders.push_back({config.banyan_vector, "VINES"});
    if (config.other_vector != 0) holders.push_back({config.other_vector, "the other program"});
    for (size_t i = 0; i < holders.size(); ++i) {
        if (holders[i].vector < kFirstUserVector) {
            return std::string(holders[i].name) + "'s vector " + hex2(holders[i].vector) +
                   " is not a user vector (60h and up)";
        }
    }
    if (config.decnet) holders.push_back({kIntDecnet, "DECnet"});
    for (size_t i = 0; i < holders.size(); ++i) {
        for (size_t k = i + 1; k < holders.size(); ++k) {
            if (holders[i].vector == holders[k].vector) {
                return std::string(holders[i].name) + " and " + holders[k].name +
                       " both hook vector " + hex2(holders[i].vector);
            }
        }
    }
    // The multiplex numbers the LSL or another program may take: those left
    // to applications, without the ones network software owns.
    auto taken = [](uint8_t number) {
        return number < kFirstApplicationMultiplex || number == kMultiplexRedirector ||
               number == kMultiplexBanyan;
    };
    if (config.odi_lsl && taken(config.lsl_multiplex)) {
        return "the LSL's multiplex number " + hex2(config.lsl_multiplex) +
               " belongs to DOS or to other network software";
    }
    if (config.other_multiplex != 0) {
        if (taken(config.other_multiplex)) {
            return "the other program's multiplex number " + hex2(config.other_multiplex) +
                   " belongs to DOS or to network software";
        }
        if (config.odi_lsl && config.other_multiplex == config.lsl_multiplex) {
            return "the LSL and the other program both answer multiplex number " +
                   hex2(config.lsl_multiplex);
        }
    }
    return {};
}

}  // namespace sim
