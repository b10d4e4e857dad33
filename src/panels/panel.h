// What every panel shares: the opening and closing sequences, the message
// box sequence, and the caption/value layout.
#pragma once

#include <stdint.h>

#include "console/colour_roles.h"

const uint8_t kPanelTitleRow = 5;
const uint8_t kCaptionFirstRow = 8;  // the n-th caption after the title: row 7 + n
const uint8_t kSeparatorColumn = 40;
const uint8_t kValueColumn = 42;

// The column where a message box's text starts, for every message but the
// corrupted-EEPROM and no-network texts, which start further right.
const uint8_t kAlertColumn = 17;

// The OK button at the foot of a panel or dialog, and the cursor on its "O".
const uint8_t kOkButtonRow = 18;
const uint8_t kOkButtonColumn = 36;
const uint8_t kOkButtonCursorColumn = 39;

// Cursor position remembered when a panel opens (row high, column low).
extern uint16_t panel_cursor;

void begin_panel(const char* title);
void end_panel();
// Beeps, shows the message box over the screen, waits for one character and
// takes the box away; returns the character read.
uint8_t alert(uint8_t column, uint8_t kind);
// Puts the cursor back where it was when `saved` was read (get_cursor).
void restore_cursor(uint16_t saved);

// Captions of the group that starts at `title_label`, on rows 8 down, each
// ending in column `last_column`, with ":" at column 40.
void draw_caption_group(uint8_t title_label, uint8_t last_column);
