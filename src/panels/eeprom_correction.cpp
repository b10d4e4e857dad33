// The EEPROM Correction dialog and the reprogramming screen after it.
#include "panels/eeprom_correction.h"

#include "console/console.h"
#include "console/scan_codes.h"
#include "console/templates.h"
#include "console/text.h"
#include "eeprom/reprogramming.h"
#include "link/adaptor_link.h"
#include "link/unit_detection.h"
#include "panels/line_editor.h"
#include "panels/panel.h"
#include "platform/pc.h"

namespace {

// The serial-number field: an entry box two columns wider than the text.
const EntryField kSerialField = {10, 36};
// Room for the digits and their terminating zero, with one byte to spare.
const uint8_t kEntryBytes = kSerialDigits + 2;
const uint8_t kEntryBoxInnerWidth = kSerialDigits + 2;

// The first three digits of the serial numbers of each adaptor type.
const uint8_t kPrefixBytes = 4;  // three digits and the zero
const char kType1Prefix[kPrefixBytes] = "115";
const char kType2Prefix[kPrefixBytes] = "121";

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
// The result marks are written over this one at the same column, so neither may be shorter, or the
// end of "Wait" would stay visible.
const char kWaitMark[] = ": Wait";
const char kDoneMark[] = ": Done";
const char kFailedMark[] = ": Failed";
const char kCorrectedLine[] = "EEPROM has been corrected. Press any key to continue.";

// Where the dialog's lines stand; the titles are on the panel's title row.
const uint8_t kDialogTitleColumn = 31;
const uint8_t kAskFirstRow = 7;
const uint8_t kLabelFirstRow = 13;
const uint8_t kTextColumn = 9;
const uint8_t kFootRow = 16;  // the keys line, later the closing line
const uint8_t kKeysColumn = 22;

const uint8_t kReprogrammingTitleColumn = 30;
const uint8_t kEraseRow = 8;
const uint8_t kWriteRow = 9;
const uint8_t kVerifyRow = 10;
const uint8_t kStepColumn = 10;
// The longest step text has 19 characters and fills columns 10 to 28, which leaves one blank
// before the mark.
const uint8_t kMarkColumn = 30;
const uint8_t kCorrectedColumn = 13;

// The entry starts as the prefix, zeroes behind it to the end of the buffer.
void set_prefix(char* entry) {
    // Clearing the whole buffer first removes the digits of a rejected entry, which would
    // otherwise remain behind the new prefix.
    clear_text(entry, kEntryBytes);
    copy_text(entry, kPrefixBytes,
              adaptor_link.mode == LinkMode::Mode1 ? kType1Prefix : kType2Prefix);
}

// Draws straight over the panel area without saving it; the caller must have done that already.
void draw_dialog() {
    open_panel();
    put_text(kTitleColour, kPanelTitleRow, kDialogTitleColumn, kDialogTitle);
    put_text(kPanelBodyColour, kAskFirstRow, kTextColumn, kAskLine1);
    put_text(kPanelBodyColour, static_cast<uint8_t>(kAskFirstRow + 1), kTextColumn, kAskLine2);
    draw_entry_box(kSerialField.row, kSerialField.column, kEntryBoxInnerWidth);
    put_text(kPanelBodyColour, kLabelFirstRow, kTextColumn, kLabelLine1);
    put_text(kPanelBodyColour, static_cast<uint8_t>(kLabelFirstRow + 1), kTextColumn, kLabelLine2);
    put_text(kCaptionColour, kFootRow, kKeysColumn, kKeysLine);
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

// Opens a fresh panel over the dialog, so it has to run before the other progress steps, which
// only add to this screen.
void show_erase_begins() {
    open_panel();
    put_text(kTitleColour, kPanelTitleRow, kReprogrammingTitleColumn, kReprogrammingTitle);
    draw_step(kEraseRow, kErasingLine);
}

void show_erase_done() {
    mark_done(kEraseRow);
}

void show_write_begins() {
    draw_step(kWriteRow, kWritingLine);
}

// Verification has no callback of its own: the end of writing also puts up the verify row, still
// waiting for its result.
void show_write_done() {
    mark_done(kWriteRow);
    draw_step(kVerifyRow, kVerifyingLine);
}

// Hands the four drawing steps to reprogram_eeprom as callbacks, then settles the verify row from
// its return value: nonzero marks it done and adds the closing line, zero marks it failed.
void reprogram_with_progress() {
    ReprogrammingScreen screen;
    screen.erase_begins = show_erase_begins;
    screen.erase_done = show_erase_done;
    screen.write_begins = show_write_begins;
    screen.write_done = show_write_done;
    if (reprogram_eeprom(screen) != 0) {
        mark_done(kVerifyRow);
        put_text(kCaptionColour, kFootRow, kCorrectedColumn, kCorrectedLine);
    } else {
        put_text(kValueColour, kVerifyRow, kMarkColumn, kFailedMark);
    }
}

}  // namespace

// Repeats entry, link check and number check until a number is accepted, then reprograms once.
// Aborted comes only from Escape in one of the alerts, and the caller then restores the panel area
// and the cursor. Finished means that the dialog ran to its end, not that the EEPROM verified,
// since a failed reprogramming returns it too.
CorrectionResult::Value run_eeprom_correction() {
    char entry[kEntryBytes];
    set_prefix(entry);
    const uint16_t kept = get_cursor();
    draw_dialog();
    draw_ok_button_with_cursor();
    // Built once before the loop, so a rejected number does not build it again.
    build_default_record(static_cast<uint8_t>(adaptor_link.mode), 0);
    for (;;) {
        if (edit_field(kSerialField, entry, kSerialDigits) != ScanEnter) break;
        // The user may have taken the unit off the port to read its label.
        while (recheck_link() != 0) {
            // An answer other than Escape checks the link again, so the loop ends by itself once
            // the unit is back on the port.
            if (alert(kAlertColumn, NoAdaptor) == kEscapeCharacter)
                return CorrectionResult::Aborted;
        }
        // The length is tested first, so a short entry, such as the bare three-digit prefix, is
        // refused before pack_serial_digits sees it.
        if (text_length(entry) < kSerialDigits || pack_serial_digits(entry, kSerialDigits) != 0) {
            if (alert(kAlertColumn, InvalidSerial) == kEscapeCharacter) {
                return CorrectionResult::Aborted;
            }
            // The next attempt starts from the prefix alone; what the user typed is dropped.
            set_prefix(entry);
            continue;
        }
        reprogram_with_progress();
        break;
    }
    // Reprogramming has opened a new panel over the dialog, so the button must be drawn again.
    draw_ok_button_with_cursor();
    while (key_ready() == 0) {
    }
    read_key();  // any key closes the dialog
    restore_cursor(kept);
    return CorrectionResult::Finished;
}
