// The adaptor test sequence: controller set-up, on-board RAM size and
// contents, the port's 8-bit reads, and the two loopbacks on Type I.
#include "diagnostics/loopback.h"
#include "diagnostics/test_verdicts.h"
#include "eeprom/adaptor_record.h"
#include "link/adaptor_link.h"
#include "link/controller_access.h"
#include "link/unit_detection.h"
#include "platform/pc.h"
#include "survey/machine_model.h"
#include "survey/ps2_system_board.h"

TestVerdicts test_verdicts;

namespace {

// The adaptor's RAM as the controller addresses it: 32 KB from 0000h, of
// which an 8 KB adaptor has the bank at 2000h-3FFFh (transmit page 20h and
// the receive ring from 26h lie in it).
const uint16_t kBankStart = 0x2000;
const uint16_t kBankLength = 0x2000;
const uint16_t kFullRamStart = 0x0000;
const uint16_t kFullRamLength = 0x8000;
const uint8_t kBankFill = 0x03;

// Control values tried for 8-bit block reads, in this order; ports differ in
// which control bits turn their data lines into inputs.
const uint8_t read_patterns[] = {0x66, 0x26, 0x46, 0x86, 0x06};
const uint8_t full_test_fills[] = {0x00, 0xFF, 0x03};

const uint8_t kTransmitAttempts = 3;

struct RamRange {
    uint16_t start;
    uint16_t length;

    RamRange() : start(kBankStart), length(kBankLength) {}
};

void void_for_driver() {
    test_verdicts.ram_test = RamVoidDriverLoaded;
    test_verdicts.irq_level = IrqVoidDriverLoaded;
    test_verdicts.nic_loopback = LoopbackVoidDriverLoaded;
    test_verdicts.sni_loopback = LoopbackVoidDriverLoaded;
    test_verdicts.bidirectional = PortVoidDriverLoaded;
}

void fail_ram() {
    test_verdicts.nic_loopback = LoopbackVoidRamFailed;
    test_verdicts.sni_loopback = LoopbackVoidRamFailed;
    test_verdicts.ram_test = RamFail;
}

// Tries the read patterns until 8-bit reads of the bank verify; the pattern
// last set stays in read_pattern.
void find_read_pattern() {
    test_verdicts.bidirectional = PortBidirectional;
    for (size_t i = 0; i < sizeof read_patterns; ++i) {
        set_read_pattern(read_patterns[i]);
        if (fill_and_verify(kBankStart, kBankLength, kBankFill) == 0) return;
    }
    test_verdicts.bidirectional = PortUnidirectional;
}

// 0 when every fill of the full test verifies over `range`.
uint8_t full_ram_test(const RamRange& range) {
    for (size_t i = 0; i < sizeof full_test_fills; ++i) {
        if (fill_and_verify(range.start, range.length, full_test_fills[i]) != 0) return 1;
    }
    return 0;
}

// One loopback: up to three transmissions, re-initialising the controller
// before each retry, then the reception and the comparison with `row`.
// Returns the loopback verdict.
uint8_t run_loopback(const LoopbackFrame& frame, uint8_t loopback_mode, uint8_t row) {
    for (uint8_t attempt = 1;; ++attempt) {
        if (transmit_frame(frame, frame.length[0], loopback_mode) != 0) return LoopbackCannotDma;
        if (wait_transmit_done() == 0) break;
        if (attempt == kTransmitAttempts) return LoopbackCannotTransmit;
        init_controller();
    }
    if (check_received() != 0) return LoopbackCannotReceive;
    uint8_t fifo_bytes[kFifoBytesRead] = {0};
    read_fifo_bytes(fifo_bytes);
    if (loopback_result_differs(fifo_bytes, row) != 0) return LoopbackDataError;
    return LoopbackPass;
}

// Both loopbacks on one frame; the SNI loopback runs only after the NIC
// loopback passed. Leaves the controller initialised on every path.
void run_loopback_tests() {
    test_verdicts.nic_loopback = LoopbackVoid;
    test_verdicts.sni_loopback = LoopbackVoid;
    LoopbackStatus cleared = {0, 0, 0, 0};
    loopback_status = cleared;

    init_controller();
    LoopbackFrame* frame = static_cast<LoopbackFrame*>(allocate(loopback_frame_bytes()));
    if (frame != nullptr) {
        init_controller();
        build_loopback_frame(*frame, adaptor_link.station_address, adaptor_link.station_address);
        test_verdicts.nic_loopback = run_loopback(*frame, kTcrNicLoopback, kNicLoopbackRow);
        if (test_verdicts.nic_loopback == LoopbackPass) {
            init_controller();
            test_verdicts.sni_loopback = run_loopback(*frame, kTcrSniLoopback, kSniLoopbackRow);
        }
        release(frame);
    }
    init_controller();
}

// Steps 4 to 11 of a run that may touch the adaptor.
void test_adaptor() {
    RamRange range;
    for (uint8_t i = 0; i < kStationAddressBytes; ++i) {
        adaptor_link.station_address[i] = record_image.ethernet_address[i];
    }

    test_verdicts.irq_level = IrqLevel7;
    init_controller();
    // The first bank is tested with half-byte reads, which every port has.
    test_verdicts.bidirectional = PortUnidirectional;
    if (fill_and_verify(kBankStart, kBankLength, kBankFill) != 0) {
        fail_ram();
        return;
    }

    test_verdicts.ram_test = RamPass8K;
    find_read_pattern();

    init_controller();
    if (fill_and_verify(kFullRamStart, kBankLength, kBankFill) == 0) {
        range.start = kFullRamStart;
        range.length = kFullRamLength;
        test_verdicts.ram_test = RamPass32K;
    }
    if (full_ram_test(range) != 0) {
        fail_ram();
        return;
    }

    if (adaptor_link.mode == LinkMode::Mode2) {
        // The loopback tests are not run on Type II: its loopback verdicts
        // pass with its RAM.
        test_verdicts.nic_loopback = LoopbackPass;
        test_verdicts.sni_loopback = LoopbackPass;
        return;
    }
    run_loopback_tests();
}

}  // namespace

void run_adaptor_tests() {
    // A PS/2 holds its port output-only unless switched to extended mode.
    const bool ps2 = is_ps2();
    uint8_t extended_mode_was_on = 0;
    if (ps2) {
        extended_mode_was_on = ps2_extended_mode_on();
        if (extended_mode_was_on == 0) enable_ps2_extended_mode();
    }

    if (network_software_loaded()) {
        // Nothing is sent to the adaptor while a driver may be using it.
        void_for_driver();
    } else {
        test_adaptor();
    }

    if (ps2 && extended_mode_was_on == 0) restore_ps2_compatible_mode();
}
