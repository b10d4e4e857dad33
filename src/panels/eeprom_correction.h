// The EEPROM Correction dialog, opened from the Adaptor Data panel when the
// record has failed its check.
#pragma once

#include <stdint.h>
#include "platform/compiler.h"

struct CorrectionResult {
    enum Value BYTE_ENUM { Aborted, Finished };
};

// Asks for the serial number on the adaptor's label and reprograms the
// EEPROM with a rebuilt record. The caller has saved the screen under the
// panel; the dialog never restores it.
CorrectionResult::Value run_eeprom_correction();
