// The start-up sequence and the main menu's fixed parts.
#pragma once

#include <stdint.h>

uint8_t reserve_save_buffers();
void init_menu_items();
void show_title_screen();
void draw_backdrop();
void draw_header();
void draw_status_line();
