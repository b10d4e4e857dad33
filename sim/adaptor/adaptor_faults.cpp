/*
 * Turns a machine description's list of faults into separate switches, and translates between
 * faults and their names through one table. A new fault needs an entry in kFaultNames for the name
 * functions and a case in faults_from_config to have an effect.
 */
#include "sim/adaptor/adaptor_faults.h"

#include <cstddef>

namespace sim {

namespace {

struct FaultName {
    AdaptorFault fault = AdaptorFault::RamFail;
    const char* name = "";
};

// The order here is the order that adaptor_fault_at() gives out. Both name lookups search from the
// top, so each fault and each name should appear once.
constexpr FaultName kFaultNames[] = {
    {AdaptorFault::RamFail, "ram-fail"},
    {AdaptorFault::NoRdc, "no-rdc"},
    {AdaptorFault::NoTransmit, "no-transmit"},
    {AdaptorFault::NoReceive, "no-receive"},
    {AdaptorFault::FifoMismatch, "fifo-mismatch"},
    {AdaptorFault::EepromDead, "eeprom-dead"},
    {AdaptorFault::EepromSlow, "eeprom-slow"},
    {AdaptorFault::TransmitFailsFirst, "transmit-fails-first"},
    {AdaptorFault::TxeWithoutPtx, "txe-without-ptx"},
    {AdaptorFault::MpaInsteadOfPrx, "mpa-instead-of-prx"},
    {AdaptorFault::CarrierSenseWrong, "carrier-sense-wrong"},
    {AdaptorFault::SniNoRdc, "sni-no-rdc"},
    {AdaptorFault::SniNoTransmit, "sni-no-transmit"},
    {AdaptorFault::SniNoReceive, "sni-no-receive"},
    {AdaptorFault::SniDataError, "sni-data-error"},
};

}  // namespace

// Starts from all faults off and turns on those listed; listing one twice changes nothing more.
AdaptorFaults faults_from_config(const AdaptorConfig& config) {
    AdaptorFaults faults;
    // The parameters are copied whether or not their fault is listed. They matter only together
    // with their switch: the address and bit, for instance, are used only when ram_fail is set.
    faults.ram_fail_address = config.ram_fail_address;
    // Keeps the bit number within a byte: 7 stays 7, while 10 becomes 2.
    faults.ram_fail_bit = static_cast<uint8_t>(config.ram_fail_bit & 7u);
    faults.ram_fail_stuck_high = config.ram_fail_stuck_high;
    faults.eeprom_dead_do_high = config.eeprom_dead_do_high;
    faults.eeprom_slow_cycle_us = config.eeprom_slow_cycle_us;
    for (AdaptorFault fault : config.faults) {
        // There is no default case, so compilers that check switches over enums can point out an
        // enumerator without a case.
        switch (fault) {
            case AdaptorFault::RamFail:
                faults.ram_fail = true;
                break;
            case AdaptorFault::NoRdc:
                faults.no_rdc = true;
                break;
            case AdaptorFault::NoTransmit:
                faults.no_transmit = true;
                break;
            case AdaptorFault::NoReceive:
                faults.no_receive = true;
                break;
            case AdaptorFault::FifoMismatch:
                faults.fifo_mismatch = true;
                break;
            case AdaptorFault::EepromDead:
                faults.eeprom_dead = true;
                break;
            case AdaptorFault::EepromSlow:
                faults.eeprom_slow = true;
                break;
            case AdaptorFault::TransmitFailsFirst:
                // Here the count is itself the switch, so it is copied only when the fault is
                // listed and otherwise stays 0, meaning no failed transmissions.
                faults.transmit_failures = config.transmit_failures;
                break;
            case AdaptorFault::TxeWithoutPtx:
                faults.txe_without_ptx = true;
                break;
            case AdaptorFault::MpaInsteadOfPrx:
                faults.mpa_instead_of_prx = true;
                break;
            case AdaptorFault::CarrierSenseWrong:
                faults.carrier_sense_wrong = true;
                break;
            case AdaptorFault::SniNoRdc:
                faults.sni_no_rdc = true;
                break;
            case AdaptorFault::SniNoTransmit:
                faults.sni_no_transmit = true;
                break;
            case AdaptorFault::SniNoReceive:
                faults.sni_no_receive = true;
                break;
            case AdaptorFault::SniDataError:
                faults.sni_data_error = true;
                break;
        }
    }
    return faults;
}

size_t adaptor_fault_count() {
    return sizeof kFaultNames / sizeof kFaultNames[0];
}

// The index is not checked and must be below adaptor_fault_count().
AdaptorFault adaptor_fault_at(size_t index) {
    return kFaultNames[index].fault;
}

// Returns a pointer to a string literal, which the caller may keep and must not free. A fault
// missing from the table gives an empty string.
const char* adaptor_fault_name(AdaptorFault fault) {
    for (const FaultName& entry : kFaultNames) {
        if (entry.fault == fault) return entry.name;
    }
    return "";
}

bool adaptor_fault_from_name(const std::string& name, AdaptorFault* fault) {
    for (const FaultName& entry : kFaultNames) {
        // The match is exact and case-sensitive, so "RAM-fail" is unknown. Without a match *fault
        // keeps its old value, so callers have to test the result first.
        if (name == entry.name) {
            *fault = entry.fault;
            return true;
        }
    }
    return false;
}

}  // namespace sim
