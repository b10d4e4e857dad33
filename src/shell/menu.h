// The main menu's item boxes and its key loop.
#pragma once

#include <stdint.h>

void draw_item_selected(uint8_t item);
void draw_item_plain(uint8_t item);
// The selection after a move key from `item`, or 0 when the scan code is not
// a move key. Home on the first item and End on the last give it back.
uint8_t item_after_move(uint8_t item, uint8_t scan_code);
void show_exit_screen();
// The key loop; returns only by ending the process.
void run_menu();
