/*
 * Takes the adaptor's EEPROM words out of the simulated machine and tests a record's checksum.
 */
#include "host/adaptor_eeprom.h"

#include <algorithm>

namespace host {
namespace {

constexpr size_t kChecksumWord = 63;

}  // namespace

std::optional<EepromWords> changed_eeprom_words(sim::SimulatedPc& pc) {
    if (!pc.adaptor_model || !pc.adaptor_model->eeprom_changed()) return std::nullopt;
    const sim::EepromWords& words = pc.adaptor_model->eeprom_words();
    EepromWords image{};
    std::copy(words.begin(), words.end(), image.begin());
    return image;
}

bool is_whole_record(const EepromWords& words) {
    uint16_t sum = 0;
    // The cast wraps the sum at 65536: an erased chip sums to FFC1h, not FFFFh.
    for (size_t i = 0; i < kChecksumWord; ++i) sum = static_cast<uint16_t>(sum + words[i]);
    return words[kChecksumWord] == sum;
}

}  // namespace host
