// The fixed texts of the verdicts, in tables in the order of their codes.
#include <stddef.h>

#include "diagnostics/test_verdicts.h"

namespace {

const char kPass[] = "Pass";
const char kFail[] = "Fail";
const char kDriverLoaded[] = "Void - Driver Loaded";

const char* const ram_texts[] = {kFail, "Pass - 8K", "Pass - 32K", kDriverLoaded};
const char* const port_texts[] = {"Unidirectional", "Bidirectional", kDriverLoaded};
const char* const loopback_texts[] = {
    kPass,
    kDriverLoaded,
    "Fail - Cannot DMA",
    "Fail - Cannot transmit",
    "Fail - Cannot receive",
    "Fail - Data error",
    "",  // code 6 is not used
    "Void - RAM failed",
    "Void",
};

// The table's own length bounds the code, so that a code no table entry
// names reads as an empty text.
#define TEXT_OF(table, code) text_of((table), sizeof(table) / sizeof((table)[0]), (code))

const char* text_of(const char* const* table, size_t count, uint8_t code) {
    return code < count ? table[code] : "";
}

}  // namespace

const char* pass_fail_text(uint8_t passed) {
    return passed != 0 ? kPass : kFail;
}

const char* irq_verdict_text(uint8_t verdict) {
    return verdict == IrqLevel7 ? "7" : kDriverLoaded;
}

const char* ram_verdict_text(uint8_t verdict) {
    return TEXT_OF(ram_texts, verdict);
}

const char* port_verdict_text(uint8_t verdict) {
    return TEXT_OF(port_texts, verdict);
}

const char* loopback_verdict_text(uint8_t verdict) {
    return TEXT_OF(loopback_texts, verdict);
}
