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

template <size_t N>
const char* text_of(const char* const (&table)[N], uint8_t code) {
    return code < N ? table[code] : "";
}

}  // namespace

const char* pass_fail_text(uint8_t passed) {
    return passed != 0 ? kPass : kFail;
}

const char* irq_verdict_text(uint8_t verdict) {
    return verdict == IrqLevel7 ? "7" : kDriverLoaded;
}

const char* ram_verdict_text(uint8_t verdict) {
    return text_of(ram_texts, verdict);
}

const char* port_verdict_text(uint8_t verdict) {
    return text_of(port_texts, verdict);
}

const char* loopback_verdict_text(uint8_t verdict) {
    return text_of(loopback_texts, verdict);
}
