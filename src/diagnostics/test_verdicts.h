// The verdicts of the adaptor test run, shown by the Adaptor Tests panel.
// The controller verdict (unit_answered) and the EEPROM verdict
// (record_valid) are held by the link and the record.
#pragma once

#include <stdint.h>
#include "platform/compiler.h"

// irq_level: the level the adaptor is set to when the tests run.
enum IrqVerdict BYTE_ENUM {
    IrqVoidDriverLoaded = 0,
    IrqLevel7 = 7,
};

enum RamVerdict BYTE_ENUM {
    RamFail = 0,
    RamPass8K = 1,
    RamPass32K = 2,
    RamVoidDriverLoaded = 3,
};

enum PortVerdict BYTE_ENUM {
    PortUnidirectional = 0,
    PortBidirectional = 1,
    PortVoidDriverLoaded = 2,
};

// nic_loopback and sni_loopback; code 6 is not used.
enum LoopbackVerdict BYTE_ENUM {
    LoopbackPass = 0,
    LoopbackVoidDriverLoaded = 1,
    LoopbackCannotDma = 2,
    LoopbackCannotTransmit = 3,
    LoopbackCannotReceive = 4,
    LoopbackDataError = 5,
    LoopbackVoidRamFailed = 7,
    LoopbackVoid = 8,
};

struct TestVerdicts {
    uint8_t irq_level;      // IrqVerdict
    uint8_t ram_test;       // RamVerdict
    uint8_t bidirectional;  // PortVerdict
    uint8_t nic_loopback;   // LoopbackVerdict
    uint8_t sni_loopback;   // LoopbackVerdict
};

// While bidirectional is 1, every block read of the link is 8 bits wide.
extern TestVerdicts test_verdicts;

// True when software that drives the adaptor (or may) is loaded: IPX, the
// ODI link support layer, NetBIOS, the NDIS protocol manager or the
// adaptor's own driver. The tests must not reset the adaptor under it.
bool network_software_loaded();

// The whole test sequence; sets all five verdicts of test_verdicts on
// every path.
void run_adaptor_tests();

// The texts shown for each verdict value.
const char* pass_fail_text(uint8_t passed);
const char* irq_verdict_text(uint8_t verdict);
const char* ram_verdict_text(uint8_t verdict);
const char* port_verdict_text(uint8_t verdict);
const char* loopback_verdict_text(uint8_t verdict);
