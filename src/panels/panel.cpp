/*
 * Brackets a panel's time on screen: opening stores the cursor and saves the area beneath, closing
 * waits for a key and puts both back. The cursor has a single slot, so a second opening before the
 * close would overwrite it.
 */
#include "panels/panel.h"

#include "console/console.h"
#include "console/templates.h"
#include "console/text.h"
#include "panels/panel_labels.h"
#include "platform/pc.h"

uint16_t panel_cursor = 0;

void restore_cursor(uint16_t saved) {
    set_cursor(high_byte(saved), low_byte(saved));
}

void begin_panel(const char* title) {
    panel_cursor = get_cursor();
    save_panel_area();
    open_panel();
    // Centres the title on column 40: "Help", four characters long, starts at column 38.
    put_text(kTitleColour, kPanelTitleRow, static_cast<uint8_t>(40 - text_length(title) / 2),
             title);
}

void end_panel() {
    draw_ok_button(kOkButtonRow, kOkButtonColumn);
    set_cursor(kOkButtonRow, kOkButtonCursorColumn);
    while (key_ready() == 0) {
    }
    read_key();  // any key closes the panel
    restore_panel_area();
    restore_cursor(panel_cursor);
}

uint8_t alert(uint8_t column, uint8_t kind) {
    save_message_area();
    beep();
    show_message(column, kind);
    const uint8_t character = wait_char();
    restore_message_area();
    return character;
}

void draw_caption_group(uint8_t title_label, uint8_t last_column) {
    uint8_t row = kCaptionFirstRow;
    for (uint8_t label = static_cast<uint8_t>(title_label + 1); panel_labels[label][0] != 0;
         ++label, ++row) {
        const char* caption = panel_labels[label];
        // Right-aligns the caption: with last_column 39, a 22-character caption starts at column
        // 18.
        const uint8_t start = static_cast<uint8_t>(last_column + 1 - text_length(caption));
        put_text(kCaptionColour, row, start, caption);
        put_text(kCaptionColour, row, kSeparatorColumn, ":");
    }
}
