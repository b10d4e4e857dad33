#include "host/adaptor_eeprom.h"

namespace host {

std::optional<EepromWords> changed_eeprom_words(sim::SimulatedPc& /*pc*/) {
    // The adaptor board is not yet part of SimulatedPc; until it is, no run
    // can change an EEPROM.
    return std::nullopt;
}

}  // namespace host
