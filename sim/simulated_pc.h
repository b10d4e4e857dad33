// A whole simulated PC built from a machine description: the Machine with
// its firmware installed, the DOS process beside it, and every device it
// carries, owned together and torn down together.
//
// Devices claim their ports on the Machine when they are built and give them
// up when they go, so members are declared in dependency order: the Machine
// first (it outlives every device), then the PS/2 board (it gates the ports),
// the printers (plugged into the ports), the ports, and then whatever plugs
// into a port.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sim/adaptor/adaptor.h"
#include "sim/firmware/dos_process.h"
#include "sim/firmware/firmware.h"
#include "sim/machine.h"
#include "sim/machine_config.h"
#include "sim/network/network_software.h"
#include "sim/parallel/parallel_peripheral.h"
#include "sim/parallel/parallel_port.h"
#include "sim/parallel/printer.h"
#include "sim/ps2/ps2_system_board.h"

namespace sim {

struct SimulatedPc {
    // The board, and its firmware installed before any device is fitted.
    explicit SimulatedPc(const MachineConfig& config) : machine(config) {
        install_firmware(machine);
    }
    ~SimulatedPc();
    SimulatedPc(const SimulatedPc&) = delete;
    SimulatedPc& operator=(const SimulatedPc&) = delete;

    Machine machine;
    // The program DOS runs on it: its output, its end, the resident area
    // the network software and the environment take their blocks from.
    DosProcess dos{};
    // Present only when the model bytes are a PS/2's.
    std::unique_ptr<Ps2SystemBoard> ps2_board{};
    // Index i is the description's lpt entry i (BIOS position i+1); nullptr
    // where the entry is a hole (base 0) or no port (present false), or has
    // no printer.
    std::vector<std::unique_ptr<Printer>> printers{};
    std::vector<std::unique_ptr<ParallelPort>> lpt{};
    // What plug_adaptor() puts on the adaptor's port; not owned here (the
    // adaptor's model, once built, owns it and sets this pointer).
    ParallelPeripheral* adaptor = nullptr;
    // The adaptor the description gives, when it is present; `adaptor`
    // points at it. Declared after the ports, so it goes before them.
    std::unique_ptr<Adaptor> adaptor_model{};
    // The network software the description loads (always built; it loads
    // nothing when the description names none).
    std::unique_ptr<NetworkSoftware> network{};

    // The port the description's adaptor.lpt names, nullptr when it names
    // none or a hole.
    ParallelPort* adaptor_port() const;
    // Mates the adaptor with its port, taking a printer's place if one is
    // there; false when there is no adaptor or no port for it.
    bool plug_adaptor();
    // Pulls the adaptor off its port; a printer described on that port is
    // plugged back. Nothing happens when the adaptor is not plugged.
    void unplug_adaptor();
    bool adaptor_plugged() const;
};

// Why the description cannot be built as a PC (port ranges that overlap each
// other or the PS/2 registers, a port range past FFFFh, an adaptor or a
// printer on a port that does not exist), or an empty text when it can.
std::string machine_config_problem(const MachineConfig& config);

// The PC the description gives, power-on state, adaptor plugged in when it
// is present; nullptr when machine_config_problem() is not empty.
std::unique_ptr<SimulatedPc> build_simulated_pc(const MachineConfig& config);

}  // namespace sim
