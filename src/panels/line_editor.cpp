// The one-line text editor of an entry box.
#include "panels/line_editor.h"

#include "console/colour_roles.h"
#include "console/console.h"
#include "console/scan_codes.h"
#include "console/text.h"
#include "platform/pc.h"

namespace {

const uint8_t kMaxFieldWidth = 32;
// The text stands on the box's second row, inside the frame and one blank
// column.
const uint8_t kTextRowBelowTop = 1;
const uint8_t kTextColumnsIn = 2;

// The width's dots, then the text over them.
void draw_field_text(uint8_t row, uint8_t column, uint8_t width, const char* text,
                     ColourIndex text_colour) {
    char dots[kMaxFieldWidth + 1];
    for (uint8_t i = 0; i < width; ++i) dots[i] = '.';
    dots[width] = 0;
    put_text(kValueColour, row, column, dots);
    put_text(text_colour, row, column, text);
}

// Removes the character at `at`; the rest and the zero move one place left.
void remove_character(char* text, uint8_t at) {
    for (uint8_t i = at; text[i] != 0; ++i) text[i] = text[i + 1];
}

// A key that is not one of the editing keys, by its character.
void take_character(char* text, uint8_t width, uint8_t& p, uint8_t length, bool edited,
                    uint8_t character) {
    if (character < kFirstPrintableCharacter) {
        beep();
        return;
    }
    const char ch = static_cast<char>(character);
    if (!edited) {
        // The first character typed replaces a pre-filled text entirely.
        clear_text(text, width);
        text[0] = ch;
        p = 1;
    } else if (p < width && p == length) {
        text[p] = ch;
        ++p;
        text[p] = 0;
    } else if (p < width) {
        // The zero moves first, into the byte behind the field when the
        // text is full; the character pushed past the width is then cut off.
        for (uint8_t i = static_cast<uint8_t>(length + 1); i > p; --i) text[i] = text[i - 1];
        text[length == width ? width : length + 1] = 0;
        text[p] = ch;
        ++p;
    } else {
        // Full, with the cursor behind the text: the last character goes.
        text[width - 1] = ch;
    }
}

}  // namespace

uint8_t edit_field(const EntryField& field, char* text, uint8_t width) {
    const uint8_t row = static_cast<uint8_t>(field.row + kTextRowBelowTop);
    const uint8_t column = static_cast<uint8_t>(field.column + kTextColumnsIn);
    uint8_t p = static_cast<uint8_t>(text_length(text));
    bool edited = false;
    draw_field_text(row, column, width, text, kPrefilledColour);
    for (;;) {
        const uint8_t length = static_cast<uint8_t>(text_length(text));
        // Behind a full text the cursor stands on its last character.
        set_cursor(row, static_cast<uint8_t>(column + (p == width ? width - 1 : p)));
        const uint16_t key = read_key();
        const uint8_t scan = high_byte(key);
        switch (scan) {
            case ScanEscape:
            case ScanTab:
            case ScanEnter:
            case ScanF1:
                draw_field_text(row, column, width, text, kValueColour);
                return scan;
            case ScanBackspace:
                if (!edited) {
                    clear_text(text, width);
                    p = 0;
                } else if (p > 0) {
                    --p;
                    remove_character(text, p);
                }
                break;
            case ScanDelete:
                if (!edited) {
                    clear_text(text, width);
                    p = 0;
                } else if (p < length) {
                    remove_character(text, p);
                }
                break;
            case ScanHome:
            case ScanPgUp:
                p = 0;
                break;
            case ScanUp:
            case ScanLeft:
                if (p > 0) --p;
                break;
            case ScanRight:
            case ScanDown:
                if (p < length) ++p;
                break;
            case ScanEnd:
            case ScanPgDn:
                p = length;
                break;
            default:
                take_character(text, width, p, length, edited, low_byte(key));
                break;
        }
        edited = true;
        draw_field_text(row, column, width, text, kValueColour);
    }
}
