// The network software a machine description loads, resident in the
// simulated PC as its drivers and TSRs would have left it: handlers on the
// interrupts they hook, signatures where their installation checks look,
// device drivers in the DOS chain. Each piece answers its own installation
// checks, and only those; every other call passes on to whatever was there
// before it, as a resident program chains to the previous handler.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/firmware/dos_process.h"
#include "sim/machine.h"
#include "sim/machine_config.h"

namespace sim {

class NetworkSoftware final : public InterruptHook {
public:
    // Loads what `config` names into `machine`, in blocks of `dos`'s
    // resident area; both must outlive this.
    NetworkSoftware(Machine& machine, DosProcess& dos, const NetworkConfig& config);
    ~NetworkSoftware() override;
    NetworkSoftware(const NetworkSoftware&) = delete;
    NetworkSoftware& operator=(const NetworkSoftware&) = delete;

    bool on_interrupt(Machine& machine, uint8_t number, CpuRegisters& regs) override;

    // Where the pieces were placed (0000:0000 for a piece not loaded).
    FarPointer ipx_entry() const { return ipx_entry_; }
    FarPointer lsl_signature() const { return lsl_signature_; }
    uint16_t protocol_manager_segment() const { return protman_segment_; }
    uint16_t adaptor_driver_segment() const { return adaptor_driver_segment_; }

private:
    void hook(uint8_t number);
    void load_netbios();
    void load_ipx();
    void load_lsl();
    void load_device_drivers();
    void load_packet_driver();
    void load_banyan();
    void load_decnet();
    void load_other_program();

    bool answer_multiplex(CpuRegisters& regs) const;
    bool answer_dos(CpuRegisters& regs) const;
    bool answer_network(CpuRegisters& regs) const;
    bool answer_netbios(CpuRegisters& regs) const;
    bool answer_decnet(CpuRegisters& regs) const;
    bool answer_packet_driver(CpuRegisters& regs) const;
    bool answer_banyan(CpuRegisters& regs) const;
    // LANtastic and LAN Manager are both redirectors of the MS-NET kind.
    bool redirector_loaded() const {
        return config_.lantastic || config_.lan_manager || config_.redirector;
    }

    Machine& machine_;
    DosProcess& dos_;
    NetworkConfig config_;
    std::vector<uint8_t> hooked_{};
    FarPointer ipx_entry_{};
    FarPointer lsl_signature_{};
    FarPointer lsl_entry_{};
    FarPointer packet_driver_name_{};
    uint16_t protman_segment_ = 0;
    uint16_t adaptor_driver_segment_ = 0;
};

// Why `config` cannot be loaded (two pieces on one vector or one multiplex
// number, a vector or multiplex number that belongs to DOS or to other
// software), or an empty text.
std::string network_config_problem(const NetworkConfig& config);

}  // namespace sim
