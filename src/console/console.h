// The console: direct, retrace-synchronised writes to text-mode video memory,
// the two attribute tables, draw scripts, screen regions, cursor, timer-tick
// waits, the beep and the keyboard.
#pragma once

#include <stdint.h>

typedef uint8_t ColourIndex;  // 0 to 32
typedef const uint8_t* DrawScript;

// The display as the BIOS left it, captured once at start-up.
struct VideoState {
    uint8_t page;                  // active display page (0040:0062)
    uint16_t crtc_port;            // CRT controller base: 3B4h mono, 3D4h colour
    uint8_t video_mode;            // BIOS video mode (0040:0049)
    uint16_t columns;              // text columns per row (0040:004A)
    uint16_t page_offset;          // byte offset of the active page (0040:004E)
    uint16_t video_segment;        // B000h behind 3BAh, otherwise B800h
    uint16_t row_stride;           // bytes per text row: columns x 2
    uint16_t display_status_port;  // crtc_port + 6; bit 0 = retrace
};

extern VideoState video_state;

const uint8_t kColourCount = 33;
extern const uint8_t colour_attributes[kColourCount];
extern const uint8_t mono_attributes[kColourCount];
// Dark gray on black: what a cell under a drop shadow shows.
const uint8_t kShadowAttribute = 0x08;

// The draw-script codes.
const uint8_t kScriptRepeat = 0x00;          // n, c: character c n times
const uint8_t kScriptShadowLineEnd = 0x01;   // shadow 2 cells, then end the line
const uint8_t kScriptColour = 0x02;          // k: attribute of ColourIndex k
const uint8_t kScriptLineEnd = 0x03;         // next line, one row below the line's start
const uint8_t kScriptShadowStop = 0x04;      // n: shadow n cells 2 columns right, stop
const uint8_t kScriptSkip = 0x05;            // n: move n columns right
const uint8_t kScriptFirstCharacter = 0x06;  // 06h and up are characters
const uint8_t kScriptEnd = 0xFF;             // only directly after a line end

// The layout of a save buffer: these three words, then rows x columns cells
// of one word each (character low, attribute high), row by row from the top,
// each row from the left. All words little-endian.
struct ScreenRegion {
    uint16_t rows;
    uint16_t columns;
    uint16_t top_left_offset;
};
const uint16_t kScreenRegionHeaderBytes = 6;
inline uint16_t screen_region_bytes(uint16_t rows, uint16_t columns) {
    return static_cast<uint16_t>(kScreenRegionHeaderBytes + 2 * rows * columns);
}

// The fixed save areas: the panel frame with its shadow, and the message box
// with its shadow and a margin.
const uint8_t kPanelAreaTop = 5;
const uint8_t kPanelAreaLeft = 4;
const uint8_t kPanelAreaBottom = 21;
const uint8_t kPanelAreaRight = 77;
const uint8_t kMessageAreaTop = 10;
const uint8_t kMessageAreaLeft = 4;
const uint8_t kMessageAreaBottom = 17;
const uint8_t kMessageAreaRight = 78;

void capture_video_state();
uint8_t attribute_of(ColourIndex index);
uint16_t cell_offset(uint8_t row, uint8_t column);
void put_cell(uint8_t character, uint8_t attribute, uint16_t offset);
void put_text(ColourIndex colour, uint8_t row, uint8_t column, const char* text);
void run_draw_script(DrawScript script, uint8_t row, uint8_t column);
// Runs a script from the cell at `start_offset` and returns the current cell
// where it ended: after a script ending by a line end and FFh, the first cell
// of the row below its last line.
uint16_t run_draw_script_at(DrawScript script, uint16_t start_offset);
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
// 1 when a character waits at DOS standard input, else 0.
uint8_t key_ready();
uint8_t wait_char();
