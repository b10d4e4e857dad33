// The console: direct, retrace-synchronised writes to text-mode video memory,
// the two attribute tables, draw scripts, screen regions, cursor, timer-tick
// waits, the beep and the keyboard.
#pragma once

#include <stdint.h>

typedef uint8_t ColourIndex;    // 0 to 32
typedef const uint8_t* DrawScript;

struct VideoState {
    uint8_t page;
    uint16_t crtc_port;
    uint8_t video_mode;
    uint16_t columns;
    uint16_t page_offset;
    uint16_t video_segment;
    uint16_t row_stride;
    uint16_t display_status_port;
};

extern VideoState video_state;

constexpr uint8_t kColourCount = 33;
extern const uint8_t colour_attributes[kColourCount];
extern const uint8_t mono_attributes[kColourCount];
constexpr uint8_t kShadowAttribute = 0x08;

void capture_video_state();
uint8_t attribute_of(ColourIndex index);
uint16_t cell_offset(uint8_t row, uint8_t column);
void put_cell(uint8_t character, uint8_t attribute, uint16_t offset);
void put_text(ColourIndex colour, uint8_t row, uint8_t column, const char* text);
void run_draw_script(DrawScript script, uint8_t row, uint8_t column);
void shadow_cells(uint16_t offset, uint16_t count);

void save_region(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t* buffer);
void restore_region(const uint8_t* buffer);
void save_panel_area();
void restore_panel_area();
void save_message_area();
void restore_message_area();

void clear_screen(ColourIndex colour);
void set_cursor(uint8_t row, uint8_t column);
// Row in the high byte, column in the low byte.
uint16_t get_cursor();

void wait_ticks(uint16_t count);
void beep();

void init_keyboard();
// Scan code in the high byte, character in the low byte.
uint16_t read_key();
uint8_t key_ready();
uint8_t wait_char();
