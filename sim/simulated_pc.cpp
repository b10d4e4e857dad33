#include "sim/simulated_pc.h"

#include <cstdint>

#include "sim/board_ports.h"
#include "sim/parallel/parallel_registers.h"
#include "sim/ps2/ps2_registers.h"

namespace sim {

namespace {

// Both ends are inclusive. They are wider than a port number so that a range running past FFFFh
// can be seen instead of wrapping to 0.
struct PortRange {
    uint32_t first = 0;
    uint32_t last = 0;
    std::string owner;
};

bool overlap(const PortRange& a, const PortRange& b) {
    // Sharing a single port is enough: 378h-37Ah overlaps 37Ah-37Ch but not 37Bh-37Dh.
    return a.first <= b.last && b.first <= a.last;
}

bool describes_ps2(const MachineConfig& config) {
    return is_ps2_model(config.pc.model_byte, config.pc.submodel_byte);
}

// The PS/2 board's own port: the first one the description lists.
uint16_t first_port_base(const MachineConfig& config) {
    for (const LptConfig& lpt : config.lpt) {
        if (lpt.base != 0 && lpt.present) return lpt.base;
    }
    return 0;
}

}  // namespace

SimulatedPc::~SimulatedPc() {
    // The adaptor may be torn down before the ports; take it off first so no
    // port is left pointing at it.
    unplug_adaptor();
}

// The entry number counts from 1. The result is null for 0, for a number past the list, and for an
// entry that was left as a hole.
ParallelPort* SimulatedPc::adaptor_port() const {
    const uint8_t entry = machine.config().adaptor.lpt;
    if (entry == 0 || entry > lpt.size()) return nullptr;
    return lpt[entry - 1].get();
}

bool SimulatedPc::plug_adaptor() {
    ParallelPort* port = adaptor_port();
    if (adaptor == nullptr || port == nullptr) return false;
    port->attach(adaptor);
    return true;
}

void SimulatedPc::unplug_adaptor() {
    if (!adaptor_plugged()) return;
    // adaptor_plugged has already shown that the entry number is in range and has a port, so
    // neither the subtraction nor the index can go wrong.
    const size_t index = machine.config().adaptor.lpt - 1u;
    ParallelPort* port = lpt[index].get();
    // With no printer configured this attaches null and leaves the connector empty; either way the
    // adaptor gets its disconnected() call.
    port->attach(printers[index].get());
}

// False also when something else sits on the port, so unplug_adaptor never removes a peripheral
// other than the adaptor.
bool SimulatedPc::adaptor_plugged() const {
    const ParallelPort* port = adaptor_port();
    return adaptor != nullptr && port != nullptr && port->peripheral() == adaptor;
}

std::string machine_config_problem(const MachineConfig& config) {
    constexpr uint16_t kLeastReportedMemoryKb = 64;
    const PcConfig& pc = config.pc;
    // Adding up the needs avoids a difference below zero. Example: 64 KB of memory with a 1 KB
    // EBDA needs 65 and is refused.
    if (pc.ebda_kb + pc.boot_program_kb + kLeastReportedMemoryKb > pc.memory_kb) {
        return "pc.memory_kb less pc.ebda_kb and pc.boot_program_kb must leave INT 12h at least " +
               std::to_string(kLeastReportedMemoryKb) + " KB";
    }
    // The BIOS keeps port bases in words from 40:08h, and a fourth entry would fall on 40:0Eh.
    if (pc.ebda_kb != 0 && config.lpt.size() > 3) {
        return "pc.ebda_kb: 40:0Eh holds the EBDA's segment, so at most three lpt entries";
    }
    std::vector<PortRange> ranges;
    for (const BoardPortRange& board : kBoardPorts)
        ranges.push_back({board.first, board.last, board.owner});
    if (describes_ps2(config)) {
        ranges.push_back({kPs2SetupPort, kPs2SetupPort, "the PS/2 setup register"});
        ranges.push_back({kPs2OptionPort, kPs2OptionPort, "the PS/2 option register"});
    }
    for (size_t i = 0; i < config.lpt.size(); ++i) {
        const uint32_t base = config.lpt[i].base;
        // A hole takes no addresses. An entry that has a base but is not present still goes
        // through the range checks below.
        if (base == 0) continue;
        const std::string owner = "lpt entry " + std::to_string(i + 1);
        const PortRange range{base, base + kLptRegisterCount - 1u, owner};
        // The highest base accepted is FFFDh, whose range ends exactly at FFFFh.
        if (range.last > 0xFFFF) return owner + " reaches past port FFFFh";
        for (const PortRange& other : ranges) {
            if (overlap(range, other)) return owner + " overlaps " + other.owner;
        }
        // Added only after the comparison, so an entry is held against the board's ranges and
        // earlier entries but not against itself.
        ranges.push_back(range);
        if (!config.lpt[i].present && config.lpt[i].printer) {
            return owner + " has a printer, but no port answers at its address";
        }
    }
    if (std::string problem = network_config_problem(config.network); !problem.empty())
        return problem;
    const AdaptorConfig& adaptor = config.adaptor;
    if (adaptor.present) {
        // The tests for 0 and for the list's size must come before the two that index with lpt -
        // 1.
        if (adaptor.lpt == 0 || adaptor.lpt > config.lpt.size() ||
            config.lpt[adaptor.lpt - 1u].base == 0 || !config.lpt[adaptor.lpt - 1u].present) {
            return "the adaptor is on lpt entry " + std::to_string(adaptor.lpt) +
                   ", which is no parallel port";
        }
    }
    return {};
}

std::unique_ptr<SimulatedPc> build_simulated_pc(const MachineConfig& config) {
    if (!machine_config_problem(config).empty()) return nullptr;
    auto pc = std::make_unique<SimulatedPc>(config);

    if (describes_ps2(config)) {
        pc->ps2_board = std::make_unique<Ps2SystemBoard>(pc->machine, config.pc.ps2_port_mode,
                                                         first_port_base(config));
    }

    bool board_port_placed = false;
    for (const LptConfig& entry : config.lpt) {
        // A hole, or an address the BIOS lists with nothing behind it.
        if (entry.base == 0 || !entry.present) {
            pc->printers.emplace_back();
            pc->lpt.emplace_back();
            continue;
        }
        auto port = std::make_unique<ParallelPort>(pc->machine, entry);
        if (pc->ps2_board != nullptr && !board_port_placed) {
            // Only the board's own port obeys its option register; ports on
            // adapter cards follow their own direction rule.
            const Ps2SystemBoard* board = pc->ps2_board.get();
            port->set_direction_gate([board] { return board->extended_mode(); });
            board_port_placed = true;
        }
        std::unique_ptr<Printer> printer;
        if (entry.printer) {
            printer = std::make_unique<Printer>();
            port->attach(printer.get());
        }
        pc->printers.push_back(std::move(printer));
        pc->lpt.push_back(std::move(port));
    }

    // The adaptor and the network software join here, one line each.
    if (config.adaptor.present) {
        pc->adaptor_model = std::make_unique<Adaptor>(config.adaptor, pc->machine.clock());
        pc->adaptor = pc->adaptor_model.get();
    }
    pc->network = std::make_unique<NetworkSoftware>(pc->machine, pc->dos, config.network);

    if (config.adaptor.present) {
        pc->plug_adaptor();
        // The adaptor's own driver set the board up when DOS loaded it.
        if (config.network.adaptor_driver) pc->adaptor_model->set_up_as_driver_left_it();
    }
    return pc;
}

}  // namespace sim
