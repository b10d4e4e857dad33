// Every fixed piece of screen furniture, stored as draw scripts, and the
// painters that draw them.
#pragma once

#include <stdint.h>

#include "console/console.h"
#include "platform/compiler.h"

struct ItemStyle {
    enum Value BYTE_ENUM { Plain, Selected };
};

enum MessageKind BYTE_ENUM {
    NoAdaptor = 0,
    NoParallelPorts = 1,
    NoNetwork = 2,
    EepromCorrupted = 3,
    InvalidSerial = 5,
};

void draw_header_box(ColourIndex colour, uint8_t row, uint8_t column);
void paint_backdrop();
void draw_item_box(ItemStyle::Value style, uint8_t row, uint8_t column);
void draw_panel_frame(uint8_t row, uint8_t column);
void zoom_open();
void open_panel();
void draw_ok_button(uint8_t row, uint8_t column);
void draw_entry_box(uint8_t row, uint8_t column, uint8_t inner_width);
void show_message(uint8_t column, uint8_t kind);
