// The adaptor's EEPROM as a programmer with the chip in a socket sees it:
// what --eeprom saves at the end of a run.
#pragma once

#include <optional>

#include "host/eeprom_image.h"
#include "sim/simulated_pc.h"

namespace host {

// The EEPROM's words when the run changed them; nullopt when the machine
// has no adaptor or its EEPROM holds what it held at power-on.
std::optional<EepromWords> changed_eeprom_words(sim::SimulatedPc& pc);

// True when `words` hold a whole adaptor record: word 63 is the sum of
// words 0 to 62 modulo 65536. The utility programs a correction by erasing
// the chip (every word FFFFh) and writing the record word by word, the
// checksum last, so every state in between fails this test.
bool is_whole_record(const EepromWords& words);

}  // namespace host
