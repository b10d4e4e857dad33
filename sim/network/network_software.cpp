#include "sim/network/network_software.h"

#include <algorithm>

#include "sim/network/network_interrupts.h"
#include "sim/network/resident_memory.h"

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
// "PKT DRVR" and a zero at handler + 3, then the code.
const uint8_t kPacketDriverHandler[] = {kOpJmpShort, 0x0A, kOpNop, 'P', 'K', 'T',    ' ',
                                        'D',         'R',  'V',    'R', 0,   kOpIret};
// VINES keeps "BANV" in the four bytes just before the handler of its vector.
const uint8_t kBanyanStub[] = {'B', 'A', 'N', 'V', kOpIret};
constexpr uint16_t kBanyanHandlerOffset = 4;
// The LSL's signature, to which its installation check points ES:SI, and
// its far entry point behind it.
const uint8_t kLslStub[] = {'L', 'I', 'N', 'K', 'S', 'U', 'P', '$', kOpRetf};
constexpr uint16_t kLslEntryOffset = 8;

const char kProtocolManagerName[9] = "PROTMAN$";
const char kAdaptorDriverName[9] = "TVK4200$";

constexpr uint8_t kFirstUserVector = 0x60;
constexpr uint8_t kFirstApplicationMultiplex = 0x80;  // 00h-7Fh belong to DOS

std::string hex2(uint8_t value) {
    static const char kDigits[] = "0123456789ABCDEF";
    return std::string{kDigits[value >> 4], kDigits[value & 0x0F]} + "h";
}

}  // namespace

NetworkSoftware::NetworkSoftware(Machine& machine, const NetworkConfig& config)
    : machine_(machine), config_(config) {
    if (config_.netbios) load_netbios();
    if (config_.ipx) load_ipx();
    if (config_.odi_lsl) load_lsl();
    load_device_drivers();
    if (config_.packet_driver) load_packet_driver();
    if (config_.banyan_vines) load_banyan();
    if (config_.decnet) load_decnet();
    if (config_.netware_shell) {
        hook(kIntMultiplex);
        hook(kIntDos);
    }
    if (redirector_loaded()) {
        hook(kIntMultiplex);
        hook(kIntNetwork);
        hook(kIntDos);
    }
}

NetworkSoftware::~NetworkSoftware() {
    for (uint8_t number : hooked_) machine_.unhook_interrupt(number, this);
}

void NetworkSoftware::hook(uint8_t number) {
    if (std::find(hooked_.begin(), hooked_.end(), number) != hooked_.end()) return;
    machine_.hook_interrupt(number, this);
    hooked_.push_back(number);
}

void NetworkSoftware::load_netbios() {
    const uint16_t segment = machine_.allocate_resident_paragraphs(kPieceParagraphs);
    const uint8_t handler = kOpIret;
    put_bytes(machine_, segment, 0, &handler, 1);
    machine_.set_vector(kIntNetbios, segment, 0);
    hook(kIntNetbios);
}

void NetworkSoftware::load_ipx() {
    const uint16_t segment = machine_.allocate_resident_paragraphs(kPieceParagraphs);
    const uint8_t entry = kOpRetf;
    put_bytes(machine_, segment, 0, &entry, 1);
    ipx_entry_ = FarPointer{segment, 0};
    hook(kIntMultiplex);
}

void NetworkSoftware::load_lsl() {
    const uint16_t segment = machine_.allocate_resident_paragraphs(kPieceParagraphs);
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
        adaptor_driver_segment_ = machine_.allocate_resident_paragraphs(kPieceParagraphs);
        link_device_after_nul(machine_, adaptor_driver_segment_, adaptor_attributes,
                              kAdaptorDriverName);
    };
    auto load_protocol_manager = [&] {
        if (!config_.ndis) return;
        protman_segment_ = machine_.allocate_resident_paragraphs(kPieceParagraphs);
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
    const uint16_t segment = machine_.allocate_resident_paragraphs(kPieceParagraphs);
    put_bytes(machine_, segment, 0, kPacketDriverHandler, sizeof kPacketDriverHandler);
    machine_.set_vector(config_.packet_driver_vector, segment, 0);
}

void NetworkSoftware::load_banyan() {
    const uint16_t segment = machine_.allocate_resident_paragraphs(kPieceParagraphs);
    put_bytes(machine_, segment, 0, kBanyanStub, sizeof kBanyanStub);
    machine_.set_vector(config_.banyan_vector, segment, kBanyanHandlerOffset);
    if (config_.banyan_multiplex) hook(kIntMultiplex);
}

void NetworkSoftware::load_decnet() {
    const uint16_t segment = machine_.allocate_resident_paragraphs(kPieceParagraphs);
    const uint8_t handler = kOpIret;
    put_bytes(machine_, segment, 0, &handler, 1);
    machine_.set_vector(kIntDecnet, segment, 0);
    hook(kIntDecnet);
}

bool NetworkSoftware::on_interrupt(Machine& /*machine*/, uint8_t number, CpuRegisters& regs) {
    switch (number) {
        case kIntMultiplex:
            return answer_multiplex(regs);
        case kIntDos:
            return answer_dos(regs);
        case kIntNetwork:
            return answer_network(regs);
        case kIntNetbios:
            return answer_netbios(regs);
        case kIntDecnet:
            return answer_decnet(regs);
        default:
            return false;
    }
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
    if (config_.netware_shell && function == kDosStationNumber) {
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
    if (!config_.netbios) return false;
    // Only the installation check's answer is modelled: every command comes
    // back as not known, with the return code in the NCB and in AL.
    put_bytes(machine_, regs.es, static_cast<uint16_t>(regs.bx + kNcbReturnCode),
              &kNcbInvalidCommand, 1);
    set_reg_low(regs.ax, kNcbInvalidCommand);
    return true;
}

bool NetworkSoftware::answer_decnet(CpuRegisters& regs) const {
    if (!config_.decnet || regs.ax != kDecnetInstallationCheck) return false;
    set_reg_low(regs.ax, kDecnetInstalled);
    return true;
}

std::string network_config_problem(const NetworkConfig& config) {
    if (config.packet_driver && config.packet_driver_vector < kFirstUserVector) {
        return "the packet driver's vector " + hex2(config.packet_driver_vector) +
               " is not a user vector (60h and up)";
    }
    if (config.banyan_vines && config.banyan_vector < kFirstUserVector) {
        return "the VINES vector " + hex2(config.banyan_vector) +
               " is not a user vector (60h and up)";
    }
    if (config.packet_driver && config.banyan_vines &&
        config.packet_driver_vector == config.banyan_vector) {
        return "the packet driver and VINES both hook vector " + hex2(config.banyan_vector);
    }
    if (config.decnet && config.packet_driver && config.packet_driver_vector == kIntDecnet) {
        return "the packet driver hooks vector 69h, which DECnet holds";
    }
    if (config.decnet && config.banyan_vines && config.banyan_vector == kIntDecnet) {
        return "VINES hooks vector 69h, which DECnet holds";
    }
    if (config.odi_lsl) {
        const uint8_t number = config.lsl_multiplex;
        if (number < kFirstApplicationMultiplex || number == kMultiplexRedirector ||
            number == kMultiplexBanyan) {
            return "the LSL's multiplex number " + hex2(number) +
                   " belongs to DOS or to other network software";
        }
    }
    return {};
}

}  // namespace sim
