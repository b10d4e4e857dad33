// The draw scripts of every fixed piece of screen furniture, as constant
// byte data. Two of them carry operands that each call sets on a copy.
#pragma once

#include <stdint.h>
#include "platform/compiler.h"

// Header box, 80 x 4; byte kHeaderBoxColourOperand is the ColourIndex.
const uint16_t kHeaderBoxScriptBytes = 27;
const uint16_t kHeaderBoxColourOperand = 1;
extern const uint8_t header_box_script[kHeaderBoxScriptBytes];

// One row of 80 medium shades; leaves the current cell one row lower.
extern const uint8_t backdrop_row_script[];

// Menu item boxes, 22 x 5.
extern const uint8_t item_box_selected_script[];
extern const uint8_t item_box_plain_script[];

// Panel frame at row 5, column 4, with its drop shadow.
extern const uint8_t panel_frame_script[];

// The two boxes of the opening animation.
extern const uint8_t small_open_box_script[];
extern const uint8_t large_open_box_script[];

extern const uint8_t ok_button_script[];

// Sunken entry box; the three bytes at kEntryBoxWidthOperands are the inner
// width (stored as 8, the serial-number field's width plus 2).
const uint16_t kEntryBoxScriptBytes = 30;
const uint8_t kEntryBoxWidthOperandCount = 3;
CHECKED_TABLE uint16_t kEntryBoxWidthOperands[kEntryBoxWidthOperandCount] = {4, 14, 25};
extern const uint8_t entry_box_script[kEntryBoxScriptBytes];

// Message box frame at row 12, column 4, with its drop shadow.
extern const uint8_t message_frame_script[];

// The message texts, indexed by MessageKind (entry 4 repeats kind 1's text),
// and the "< OK >" mark.
const uint8_t kMessageTextCount = 6;
extern const uint8_t* const message_text_scripts[kMessageTextCount];
extern const uint8_t ok_mark_script[];
