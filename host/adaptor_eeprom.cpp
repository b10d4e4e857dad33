/*
 * Copies a changed EEPROM's words out of the simulated adaptor.
 */
#include "host/adaptor_eeprom.h"

#include <algorithm>

namespace host {

std::optional<EepromWords> changed_eeprom_words(sim::SimulatedPc& pc) {
    if (!pc.adaptor_model || !pc.adaptor_model->eeprom_changed()) return std::nullopt;
    const sim::EepromWords& words = pc.adaptor_model->eeprom_words();
    EepromWords image{};
    // The image must be at least as long as words.
    std::copy(words.begin(), words.end(), image.begin());
    return image;
}

}  // namespace host
