// The EEPROM Correction dialog and its line editor.
#include "panels/eeprom_correction.h"

#include "console/console.h"
#include "console/scan_codes.h"
#include "console/templates.h"
#include "console/text.h"
#include "eeprom/reprogramming.h"
#include "link/adaptor_link.h"
#include "link/unit_detection.h"
#include "panels/panel.h"
#include "platform/pc.h"

namespace {

const uint8_t kMaxFieldWidth = 32;

// The serial-number field: an entry box two columns wider than the text.
const EntryField kSerialField = {10, 36};
const uint8_t kEntryBytes = kSerialDigits + 2;
const uint8_t kEntryBoxInnerWidth = kSerialDigits + 2;


// The first three digits of the serial numbers of each adaptor type.
const char kType1Prefix[] = "115";
const char kType2Prefix[] = "121";

const char kDialogTitle[] = "EEPROM Correction";
const char kAskLine1[] = "To correct your unit, please enter the 6 figure number on the";
const char kAskLine2[] = "unit's label.";
const char kLabelLine1[] = "The serial number is on the base of your Pocket Network adaptor.";
const char kLabelLine2[] = "You may safely remove the unit to retrieve the serial number.";
const char kKeysLine[] = "Enter when done or Escape to abort.";

const char kReprogrammingTitle[] = "EEPROM Reprogramming";
const char kErasingLine[] = "Erasing EEPROM data";
const char kWritingLine[] = "Writing EEPROM";
const char kVerifyingLine[] = "Verifying EEPROM";
const char kWaitMark[] = ": Wait";
const char kDoneMark[] = ": Done";
const char kFailedMark[] = ": Failed";
const char kCorrectedLine[] = "EEPROM has been corrected. Press any key to continue.";

const uint8_t kEraseRow = 8;
const uint8_t kWriteRow = 9;
const uint8_t kVerifyRow = 10;
const uint8_t kStepColumn = 10;
const uint8_t kMarkColumn = 30;

// --- Line editor -------------------------------------------------------------

// The width's dots, then the text over them.
void draw_field_text(uint8_t row, uint8_t column, uint8_t width, const char* text,
                     ColourIndex text_colour) {
    char dots[kMaxFieldWidth + 1];
    for (uint8_t i = 0; i < width; ++i) dots[i] = '.';
    dots[width] = 0;
    put_text(kValueColour, row, column, dots);
    put_text(text_colour, row, column, text);
}

void clear_text(char* text, uint8_t width) {
    for (uint8_t i = 0; i < width; ++i) text[i] = 0;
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

// --- Dialog ------------------------------------------------------------------

void set_prefix(char* entry) {
    clear_text(entry, kEntryBytes);
    copy_text(entry, kEntryBytes,
              adaptor_link.mode == LinkMode::Mode1 ? kType1Prefix : kType2Prefix);
}

void draw_dialog() {
    open_panel();
    put_text(kTitleColour, 5, 31, kDialogTitle);
    put_text(kPanelBodyColour, 7, 9, kAskLine1);
    put_text(kPanelBodyColour, 8, 9, kAskLine2);
    draw_entry_box(kSerialField.row, kSerialField.column, kEntryBoxInnerWidth);
    put_text(kPanelBodyColour, 13, 9, kLabelLine1);
    put_text(kPanelBodyColour, 14, 9, kLabelLine2);
    put_text(kCaptionColour, 16, 22, kKeysLine);
}

void draw_ok_button_with_cursor() {
    draw_ok_button(kOkButtonRow, kOkButtonColumn);
    set_cursor(kOkButtonRow, kOkButtonCursorColumn);
}

void draw_step(uint8_t row, const char* step) {
    put_text(kCaptionColour, row, kStepColumn, step);
    put_text(kPanelBodyColour, row, kMarkColumn, kWaitMark);
}

void mark_done(uint8_t row) {
    put_text(kValueColour, row, kMarkColumn, kDoneMark);
}

void show_erase_begins() {
    open_panel();
    put_text(kTitleColour, 5, 30, kReprogrammingTitle);
    draw_step(kEraseRow, kErasingLine);
}

void show_erase_done() {
    mark_done(kEraseRow);
}

void show_write_begins() {
    draw_step(kWriteRow, kWritingLine);
}

void show_write_done() {
    mark_done(kWriteRow);
    draw_step(kVerifyRow, kVerifyingLine);
}

void reprogram_with_progress() {
    ReprogrammingScreen screen;
    screen.erase_begins = show_erase_begins;
    screen.erase_done = show_erase_done;
    screen.write_begins = show_write_begins;
    screen.write_done = show_write_done;
    if (reprogram_eeprom(screen) != 0) {
        mark_done(kVerifyRow);
        put_text(kCaptionColour, 16, 13, kCorrectedLine);
    } else {
        put_text(kValueColour, kVerifyRow, kMarkColumn, kFailedMark);
    }
}

}  // namespace

uint8_t edit_field(const EntryField& field, char* text, uint8_t width) {
    const uint8_t row = static_cast<uint8_t>(field.row + 1);
    const uint8_t column = static_cast<uint8_t>(field.column + 2);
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

CorrectionResult::Value run_eeprom_correction() {
    char entry[kEntryBytes];
    set_prefix(entry);
    const uint16_t kept = get_cursor();
    draw_dialog();
    draw_ok_button_with_cursor();
    build_default_record(static_cast<uint8_t>(adaptor_link.mode), 0);
    for (;;) {
        if (edit_field(kSerialField, entry, kSerialDigits) != ScanEnter) break;
        // The user may have taken the unit off the port to read its label.
        while (recheck_link() != 0) {
            if (alert(kAlertColumn, NoAdaptor) == kEscapeCharacter)
                return CorrectionResult::Aborted;
        }
        if (text_length(entry) < kSerialDigits || pack_serial_digits(entry, kSerialDigits) != 0) {
            if (alert(kAlertColumn, InvalidSerial) == kEscapeCharacter) {
                return CorrectionResult::Aborted;
            }
            set_prefix(entry);
            continue;
        }
        reprogram_with_progress();
        break;
    }
    draw_ok_button_with_cursor();
    while (key_ready() == 0) {
    }
    read_key();  // any key closes the dialog
    restore_cursor(kept);
    return CorrectionResult::Finished;
}
