// Fault injection: the faults a machine description lists, resolved into
// the switches each part of the adaptor model consults, and the names the
// machine files use for them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "sim/machine_config.h"

namespace sim {

struct AdaptorFaults {
    // On-board RAM: one bit of one cell stuck.
    bool ram_fail = false;
    uint16_t ram_fail_address = 0;
    uint8_t ram_fail_bit = 0;
    bool ram_fail_stuck_high = false;
    // Controller.
    bool no_rdc = false;               // remote DMA moves data but never sets RDC
    bool no_transmit = false;          // TXP is taken but nothing is ever sent
    uint8_t transmit_failures = 0;     // this many first transmissions abort
    bool txe_without_ptx = false;      // every transmission ends in a transmit error
    bool no_receive = false;           // the looped frame never reaches the receiver
    bool mpa_instead_of_prx = false;   // the looped frame is counted as missed
    bool fifo_mismatch = false;        // the FIFO read-back does not hold the frame
    bool carrier_sense_wrong = false;  // TSR CRS inverted on both loopback paths
    // The serial network interface, used only by the SNI loopback (TCR LB = 10).
    bool sni_no_rdc = false;       // LPBK shorted to the DMA acknowledge: no byte moves
    bool sni_no_transmit = false;  // no transmit clock from the SNI
    bool sni_no_receive = false;   // no receive clock or data from the SNI's decoder
    bool sni_data_error = false;   // the decoder inverts bit 0 of every payload byte
    // EEPROM.
    bool eeprom_dead = false;  // DO stuck, every instruction ignored
    bool eeprom_dead_do_high = true;
    bool eeprom_slow = false;  // programming cycle far beyond the datasheet's maximum
    uint32_t eeprom_slow_cycle_us = 0;
};

AdaptorFaults faults_from_config(const AdaptorConfig& config);

// Every fault the model knows, in the order machine files list them:
// adaptor_fault_at(0) to adaptor_fault_at(adaptor_fault_count() - 1).
size_t adaptor_fault_count();
AdaptorFault adaptor_fault_at(size_t index);
// The machine-file name of a fault ("ram-fail", "no-rdc", ...).
const char* adaptor_fault_name(AdaptorFault fault);
// The fault a machine-file name stands for; false for an unknown name.
bool adaptor_fault_from_name(const std::string& name, AdaptorFault* fault);

}  // namespace sim
