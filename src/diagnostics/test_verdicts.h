// The verdicts of the adaptor test run, shown by the Adaptor Tests panel.
// The controller verdict (unit_answered) and the EEPROM verdict
// (record_valid) are held by the link and the record.
#pragma once

#include <stdint.h>

struct TestVerdicts {
    uint8_t irq_level = 0;      // 7, or 0 when void
    uint8_t ram_test = 0;       // 0 fail, 1 pass 8K, 2 pass 32K, 3 void
    uint8_t bidirectional = 0;  // 0 unidirectional, 1 bidirectional, 2 void
    uint8_t nic_loopback = 0;   // loopback code
    uint8_t sni_loopback = 0;   // loopback code
};

// While bidirectional is 1, every block read of the link is 8 bits wide.
extern TestVerdicts test_verdicts;
