// The one-line text editor of an entry box, as the EEPROM Correction dialog
// asks for the serial number with it.
#pragma once

#include <stdint.h>

// Where an entry box stands (its top-left corner); the editor works on the
// row below the top edge, from two columns right of the left edge.
struct EntryField {
    uint8_t row;
    uint8_t column;
};

// Edits `text` in place (a buffer of at least width + 2 bytes, at most
// `width` characters) until Escape, Tab, Enter or F1; returns that key's
// scan code. The text is shown over a row of dots, first in the pre-filled
// colour; the first character typed replaces a pre-filled text entirely.
uint8_t edit_field(const EntryField& field, char* text, uint8_t width);
