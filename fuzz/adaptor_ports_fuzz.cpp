// Raw port sequences into a simulated PC with the adaptor on its parallel
// port: anything a program could write to the port's three registers, read
// back, wait for, and the cable pulled and put back. The model must never
// crash, reach undefined behaviour or loop without end (every access costs
// bounded host work and virtual time; the whole input is bounded by its
// length), the port's unwired status bits read 1, the board keeps ACK high
// while it is on the cable, and afterwards the system's own link code finds
// the adaptor again (its reset brings back any state the traffic left) and
// reads the EEPROM consistently.
//
// Input: byte 0 picks the machine, byte 1 adds faults, then pairs of bytes
// (operation, value).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "eeprom/adaptor_record.h"
#include "fuzz/support/fuzz_check.h"
#include "host/machine_file.h"
#include "link/adaptor_link.h"
#include "link/unit_detection.h"
#include "platform/sim_pc.h"
#include "sim/parallel/parallel_registers.h"
#include "sim/simulated_pc.h"
#include "survey/port_census.h"

namespace {

// The machines with the adaptor on a port, healthy and not.
const char* const kMachines[] = {
    "default",   "type2",          "ram-8k",         "ram-fail",     "xt",           "ps2",
    "two-ports", "unidirectional", "corrupt-eeprom", "blank-eeprom", "driver-loaded"};
constexpr size_t kMachineCount = sizeof kMachines / sizeof kMachines[0];

// Byte 1: faults added to the machine's own.
constexpr uint8_t kAddEepromSlow = 0x01;
constexpr uint8_t kAddEepromDead = 0x02;
constexpr uint8_t kAddNoRdc = 0x04;
constexpr uint8_t kAddRamFail = 0x08;
constexpr uint8_t kAddFifoMismatch = 0x10;
constexpr uint8_t kAddNoTransmit = 0x20;
constexpr uint8_t kOtherLinkType = 0x40;
constexpr uint8_t kStopKeepsStart = 0x80;

// The register offsets of a parallel port and the status bits checked.
constexpr uint16_t kDataOffset = 0;
constexpr uint16_t kStatusOffset = 1;
constexpr uint16_t kControlOffset = 2;
constexpr uint8_t kStatusUnwired = 0x07;
constexpr uint8_t kStatusAck = 0x40;

// The link's own control values, so that the traffic reaches deep into the
// decoder, the block transfers and the EEPROM pins; any other byte comes as
// the raw value.
const uint8_t kLinkControls[] = {0x1B, 0x1A, 0x1D, 0x1C, 0x15, 0x14, 0x18, 0x19, 0x13,
                                 0x12, 0x03, 0x02, 0x0F, 0x1F, 0x07, 0x0B, 0x0A, 0x10,
                                 0x11, 0x0E, 0x06, 0x66, 0x67, 0x04, 0x00};
constexpr size_t kLinkControlCount = sizeof kLinkControls;

constexpr uint64_t kPsPerUs = 1000 * 1000;
constexpr uint64_t kWaitStepUs = 40;             // a wait: value x 40 us, at most about 10 ms
constexpr uint64_t kSettleUs = 3 * 1000 * 1000;  // past any programming cycle, even a slow one
constexpr uint32_t kSlowCycleUs = 200 * 1000;

enum Operation : uint8_t {
    OutControlLink,  // one of the link's control values
    OutControlRaw,
    OutData,
    OutDataRegister,  // a register number 00h-0Fh, the usual data value
    InStatus,
    InData,
    InControl,
    Wait,
    Cable,  // pull the cable, or put it back
    OperationCount,
};

sim::MachineConfig machine_for(uint8_t pick, uint8_t additions) {
    sim::MachineConfig config = host::load_builtin_machine(kMachines[pick % kMachineCount]).config;
    sim::AdaptorConfig& adaptor = config.adaptor;
    if ((additions & kAddEepromSlow) != 0) {
        adaptor.faults.push_back(sim::AdaptorFault::EepromSlow);
        adaptor.eeprom_slow_cycle_us = kSlowCycleUs;
    }
    if ((additions & kAddEepromDead) != 0) adaptor.faults.push_back(sim::AdaptorFault::EepromDead);
    if ((additions & kAddNoRdc) != 0) adaptor.faults.push_back(sim::AdaptorFault::NoRdc);
    if ((additions & kAddRamFail) != 0) adaptor.faults.push_back(sim::AdaptorFault::RamFail);
    if ((additions & kAddFifoMismatch) != 0) {
        adaptor.faults.push_back(sim::AdaptorFault::FifoMismatch);
    }
    if ((additions & kAddNoTransmit) != 0) adaptor.faults.push_back(sim::AdaptorFault::NoTransmit);
    if ((additions & kOtherLinkType) != 0) adaptor.link = adaptor.link == 1 ? 2 : 1;
    if ((additions & kStopKeepsStart) != 0) adaptor.stop_keeps_start = true;
    return config;
}

bool has_fault(const sim::SimulatedPc& pc, sim::AdaptorFault fault) {
    for (sim::AdaptorFault listed : pc.machine.config().adaptor.faults) {
        if (listed == fault) return true;
    }
    return false;
}

void check_status(const sim::SimulatedPc& pc, uint8_t status) {
    FUZZ_CHECK((status & kStatusUnwired) == kStatusUnwired,
               "status " + std::to_string(status) + " with an unwired bit low");
    if (pc.adaptor_plugged()) {
        FUZZ_CHECK((status & kStatusAck) != 0,
                   "status " + std::to_string(status) + ": the board pulled ACK low");
    }
}

void run_traffic(sim::SimulatedPc& pc, const uint8_t* data, size_t size) {
    sim::Machine& machine = pc.machine;
    const uint16_t base = pc.adaptor_port()->base();
    for (size_t i = 0; i + 1 < size; i += 2) {
        const uint8_t value = data[i + 1];
        switch (static_cast<Operation>(data[i] % OperationCount)) {
            case OutControlLink:
                machine.out(base + kControlOffset, kLinkControls[value % kLinkControlCount]);
                break;
            case OutControlRaw:
                machine.out(base + kControlOffset, value);
                break;
            case OutData:
                machine.out(base + kDataOffset, value);
                break;
            case OutDataRegister:
                machine.out(base + kDataOffset, value & 0x0F);
                break;
            case InStatus:
                check_status(pc, machine.in(base + kStatusOffset));
                break;
            case InData:
                (void)machine.in(base + kDataOffset);
                break;
            case InControl:
                (void)machine.in(base + kControlOffset);
                break;
            case Wait:
                machine.advance_ps(value * kWaitStepUs * kPsPerUs);
                break;
            case Cable:
                if (pc.adaptor_plugged()) {
                    pc.unplug_adaptor();
                } else {
                    pc.plug_adaptor();
                }
                break;
            default:
                break;
        }
    }
}

// The system's census, calibration and detection, then the EEPROM read the
// way the record reader does it (the first READ thrown away), as after a
// restart of the PC. The restart puts the port's registers back to their
// power-on values: control, since traffic that turned the data lines around
// (bit 5) makes the census pass the port over, and data, whose bit 1 low
// deselects the EEPROM, committing any WRITE or ERAL the traffic clocked in
// whole, as on the real chip. The board keeps its power and every other
// state the traffic left, the EEPROM's write enable among them.
//
// None of the system's steps here may change the EEPROM: they only detect
// the adaptor and read.
void check_system_finds_the_adaptor(sim::SimulatedPc& pc) {
    if (!pc.adaptor_plugged()) pc.plug_adaptor();
    const uint16_t base = pc.adaptor_port()->base();
    pc.machine.out(base + kControlOffset, sim::kLptPowerOnControl);
    // The data latch as the BIOS leaves it on this port.
    pc.machine.out(base + kDataOffset, pc.adaptor_port()->config().power_on_data);
    pc.machine.advance_ps(kSettleUs * kPsPerUs);
    const sim::EepromWords before = pc.adaptor_model->eeprom_words();
    const bool dead = has_fault(pc, sim::AdaptorFault::EepromDead);

    uint16_t first = 0;
    uint16_t second = 0;
    try {
        const sim_pc::AttachedMachine attached(&pc);
        take_port_census();
        calibrate_io_delay();
        FUZZ_CHECK(detect_unit() == 1, "the system no longer finds the adaptor");
        FUZZ_CHECK(adaptor_link.unit_base == base,
                   "the adaptor was found on port " + std::to_string(adaptor_link.unit_base));
        FUZZ_CHECK(recheck_link() == 0, "the link fails its re-check right after detection");
        // The record read as the system does it (its discarded first READ
        // included), twice.
        load_record();
        first = record_word(record_image, 5);
        load_record();
        second = record_word(record_image, 5);
    } catch (const sim_pc::MachineFaulted& fault) {
        FUZZ_CHECK(false, "machine fault: " + fault.description);
    }

    pc.machine.advance_ps(kSettleUs * kPsPerUs);
    const sim::EepromWords& after = pc.adaptor_model->eeprom_words();
    for (size_t i = 0; i < after.size(); ++i) {
        FUZZ_CHECK(after[i] == before[i],
                   "detecting the adaptor and reading its EEPROM changed word " +
                       std::to_string(i) + " from " + std::to_string(before[i]) + " to " +
                       std::to_string(after[i]));
    }
    FUZZ_CHECK(first == second && (dead || first == before[5]),
               "EEPROM word 5 reads " + std::to_string(first) + ", then " + std::to_string(second) +
                   "; the chip holds " + std::to_string(before[5]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    std::unique_ptr<sim::SimulatedPc> pc = sim::build_simulated_pc(machine_for(data[0], data[1]));
    FUZZ_CHECK(pc != nullptr && pc->adaptor_port() != nullptr, "the machine has no adaptor port");
    run_traffic(*pc, data + 2, size - 2);
    FUZZ_CHECK(pc->machine.faults().empty(),
               "machine fault: " + pc->machine.faults().back().description);
    check_system_finds_the_adaptor(*pc);
    return 0;
}
