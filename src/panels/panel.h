// What every panel shares: the opening and closing sequences, the message
// box sequence, and the caption/value layout.
#pragma once

#include <stdint.h>

const uint8_t kPanelTitleRow = 5;
const uint8_t kCaptionFirstRow = 8;  // the n-th caption after the title: row 7 + n
const uint8_t kSeparatorColumn = 40;
const uint8_t kValueColumn = 42;
const uint8_t kCaptionColour = 16;
const uint8_t kValueColour = 7;
const uint8_t kBodyColour = 1;
const uint8_t kTitleColour = 2;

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
