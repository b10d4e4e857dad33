// The EEPROM Correction dialog, opened from the Adaptor Data panel when the
// record has failed its check, and its one-line text editor.
#pragma once

#include <stdint.h>
#include "platform/compiler.h"

struct CorrectionResult {
    enum Value BYTE_ENUM { Aborted, Finished };
};

// Where an entry box stands; the editor works on the row below its top
// edge, from two columns right of its left edge.
struct EntryField {
    uint8_t row;
    uint8_t column;
};

// Edits `text` in place (a buffer of at least width + 2 bytes, at most
// `width` characters) until Escape, Tab, Enter or F1; returns that key's
// scan code.
uint8_t edit_field(const EntryField& field, char* text, uint8_t width);

// Asks for the serial number on the adaptor's label and reprograms the
// EEPROM with a rebuilt record. The caller has saved the screen under the
// panel; the dialog never restores it.
CorrectionResult::Value run_eeprom_correction();
