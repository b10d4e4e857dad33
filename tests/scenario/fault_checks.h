// What every fault-injection case checks on the screens it captured and on
// the EEPROM it left: the panel's verdicts as shown, whether a text claims
// a pass, the menu put back as it was, and what the EEPROM really holds.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "sim/adaptor/adaptor.h"
#include "support/system_harness.h"

namespace fault_injection {

using test_support::Screen;

// The seven verdicts of the Adaptor Tests panel, rows 8 to 14.
using Verdicts = std::array<std::string, 7>;
enum VerdictRow : uint8_t {
    ControllerRow,
    IrqRow,
    RamRow,
    EepromRow,
    PortRow,
    NicRow,
    SniRow,
};

// The value texts of the panel, from column 42 to the last non-blank.
Verdicts panel_verdicts(const Screen& panel);
// "Pass", "Pass - 8K", "Pass - 32K", and "Bidirectional" for the port test.
bool claims_pass(const std::string& verdict);
// True when the text stands anywhere on the screen.
bool shows(const Screen& screen, const std::string& text);
// The status text of menu item `item` (1-6) as its box shows it.
std::string item_status(const Screen& screen, int item);

// A panel or message box over the menu closed: every cell and the cursor are
// as they were before it opened, except the status rows of items 2 and 4,
// which the menu redraws from the detection and the record check that ran
// with the item (and which the caller checks against the documented texts).
void expect_menu_put_back(const Screen& before, const Screen& after);

// Byte 0 is 00h and word 63 is the sum of words 0-62: the record check
// would pass it.
bool record_passes_check(const sim::EepromWords& words);

extern const char kNoAdaptorMessage[];
extern const char kCorruptedMessage[];
extern const char kCorrected[];

}  // namespace fault_injection
