// Every frame, box, button and message box of the program as draw scripts.
// Each line of a table below is one screen row, from the start cell down.
#include "console/scripts.h"

#include "console/colour_roles.h"
#include "console/console.h"
#include "console/glyphs.h"
#include "platform/compiler.h"

namespace {

const uint8_t kStoredEntryWidth = 8;

// Short names for the codes, so that the rows below read like the screen.
const uint8_t REP = kScriptRepeat;
const uint8_t SHADOW2 = kScriptShadowLineEnd;
const uint8_t COLOUR = kScriptColour;
const uint8_t EOL = kScriptLineEnd;
const uint8_t SHADOW_STOP = kScriptShadowStop;
const uint8_t SKIP = kScriptSkip;
const uint8_t END = kScriptEnd;
const uint8_t SP = kSpace;

}  // namespace

// clang-format off
CHECKED_TABLE uint8_t header_box_script[kHeaderBoxScriptBytes] = {
    COLOUR, kHeaderColour, kLightDownRight, REP, 78, kLightHorizontal, kLightDownLeft, EOL,
    kLightVertical, REP, 78, SP, kLightVertical, EOL,
    kLightVertical, REP, 78, SP, kLightVertical, EOL,
    kLightUpRight, REP, 78, kLightHorizontal, kLightUpLeft, EOL, END,
};

const uint8_t backdrop_row_script[] = {
    COLOUR, kBackdropColour, REP, 80, kMediumShade, EOL, END,
};

const uint8_t item_box_selected_script[] = {
    COLOUR, kItemSelectedColour, kDoubleDownRight, REP, 20, kDoubleHorizontal, kDoubleDownLeft, EOL,
    kDoubleVertical, REP, 20, SP, kDoubleVertical, EOL,
    kDoubleVerticalSingleRight, REP, 20, kLightHorizontal, kDoubleVerticalSingleLeft, EOL,
    kDoubleVertical, REP, 20, SP, kDoubleVertical, EOL,
    kDoubleUpRight, REP, 20, kDoubleHorizontal, kDoubleUpLeft, EOL, END,
};

const uint8_t item_box_plain_script[] = {
    COLOUR, kItemPlainColour, kLightDownRight, REP, 20, kLightHorizontal, kLightDownLeft, EOL,
    kLightVertical, REP, 20, SP, kLightVertical, EOL,
    kLightVerticalRight, REP, 20, kLightHorizontal, kLightVerticalLeft, EOL,
    kLightVertical, REP, 20, SP, kLightVertical, EOL,
    kLightUpRight, REP, 20, kLightHorizontal, kLightUpLeft, EOL, END,
};

#define PANEL_BODY_ROW SP, SP, kLightVertical, REP, 66, SP, kLightVertical, SP, SP, SHADOW2

const uint8_t panel_frame_script[] = {
    COLOUR, kTitleColour, REP, 72, SP, EOL,
    COLOUR, kPanelBodyColour, SP, SP, kLightDownRight, REP, 66, kLightHorizontal, kLightDownLeft,
        SP, SP, SHADOW2,
    PANEL_BODY_ROW, PANEL_BODY_ROW, PANEL_BODY_ROW, PANEL_BODY_ROW, PANEL_BODY_ROW,
    PANEL_BODY_ROW, PANEL_BODY_ROW, PANEL_BODY_ROW, PANEL_BODY_ROW, PANEL_BODY_ROW,
    // the divider above the button row
    SP, SP, kLightVerticalRight, REP, 66, kLightHorizontal, kLightVerticalLeft, SP, SP, SHADOW2,
    PANEL_BODY_ROW, PANEL_BODY_ROW,
    SP, SP, kLightUpRight, REP, 66, kLightHorizontal, kLightUpLeft, SP, SP, SHADOW2,
    SHADOW_STOP, 72,
};

#undef PANEL_BODY_ROW

const uint8_t small_open_box_script[] = {
    COLOUR, kTitleColour, REP, 18, SP, EOL,
    COLOUR, kPanelBodyColour, SP, SP, kLightDownRight, REP, 12, kLightHorizontal, kLightDownLeft,
        SP, SP, EOL,
    SP, SP, kLightVertical, REP, 12, SP, kLightVertical, SP, SP, EOL,
    SP, SP, kLightVertical, REP, 12, SP, kLightVertical, SP, SP, EOL,
    SP, SP, kLightUpRight, REP, 12, kLightHorizontal, kLightUpLeft, SP, SP, EOL, END,
};

#define LARGE_BOX_BODY_ROW SP, SP, kLightVertical, REP, 22, SP, kLightVertical, SP, SP, EOL

const uint8_t large_open_box_script[] = {
    COLOUR, kTitleColour, REP, 28, SP, EOL,
    COLOUR, kPanelBodyColour, SP, SP, kLightDownRight, REP, 22, kLightHorizontal, kLightDownLeft,
        SP, SP, EOL,
    LARGE_BOX_BODY_ROW, LARGE_BOX_BODY_ROW, LARGE_BOX_BODY_ROW,
    LARGE_BOX_BODY_ROW, LARGE_BOX_BODY_ROW, LARGE_BOX_BODY_ROW,
    SP, SP, kLightUpRight, REP, 22, kLightHorizontal, kLightUpLeft, SP, SP, EOL, END,
};

#undef LARGE_BOX_BODY_ROW

// The button's shadow is made of half blocks, characters rather than shadowed
// cells, so it shows in black and white too. The lower row is stored byte by
// byte, without a repeat code.
const uint8_t ok_button_script[] = {
    COLOUR, kButtonFaceColour, SP, SP, SP, 'O', 'K', SP, SP, SP,
        COLOUR, kButtonShadowColour, kLowerHalfBlock, EOL,
    SP, kUpperHalfBlock, kUpperHalfBlock, kUpperHalfBlock, kUpperHalfBlock, kUpperHalfBlock,
        kUpperHalfBlock, kUpperHalfBlock, kUpperHalfBlock, EOL, END,
};

// Top and left edges dark, bottom and right edges bright: the field looks
// sunken. The inside is skipped, not written.
CHECKED_TABLE uint8_t entry_box_script[kEntryBoxScriptBytes] = {
    COLOUR, kEntryTopLeftColour, kLightDownRight, REP, kStoredEntryWidth, kLightHorizontal,
        COLOUR, kEntryBottomRightColour, kLightDownLeft, EOL,
    COLOUR, kEntryTopLeftColour, kLightVertical, SKIP, kStoredEntryWidth,
        COLOUR, kEntryBottomRightColour, kLightVertical, EOL,
    COLOUR, kEntryTopLeftColour, kLightUpRight, COLOUR, kEntryBottomRightColour,
        REP, kStoredEntryWidth, kLightHorizontal, kLightUpLeft, EOL, END,
};

// The full block over the lower half block in column 8 of rows 13 and 14
// forms an exclamation mark.
const uint8_t message_frame_script[] = {
    COLOUR, kMessageColour, SP, SP, kDoubleDownRight, REP, 66, kDoubleHorizontal,
        kDoubleDownLeft, SP, SP, EOL,
    SP, SP, kDoubleVertical, SP, kFullBlock, REP, 64, SP, kDoubleVertical, SP, SP, SHADOW2,
    SP, SP, kDoubleVertical, SP, kLowerHalfBlock, REP, 64, SP, kDoubleVertical, SP, SP, SHADOW2,
    SP, SP, kDoubleUpRight, REP, 66, kDoubleHorizontal, kDoubleUpLeft, SP, SP, SHADOW2,
    SHADOW_STOP, 72,
};

// clang-format on

// One-line scripts: colour 18 (02h 12h), the text, line end, end. The literal's own
// zero byte after the end mark is never read.
#define MESSAGE_SCRIPT(text) "\x02\x12" text "\x03\xFF"

namespace {

const uint8_t no_adaptor_script[] =
    MESSAGE_SCRIPT("No Tarvik Network Adaptor is connected to this PC");
const uint8_t no_parallel_ports_script[] =
    MESSAGE_SCRIPT("No parallel ports have been detected on this PC");
const uint8_t no_network_script[] = MESSAGE_SCRIPT("This PC is not connected to any network");
const uint8_t eeprom_corrupted_script[] = MESSAGE_SCRIPT("The EEPROM data has been corrupted.");
const uint8_t invalid_serial_script[] =
    MESSAGE_SCRIPT("Invalid serial number. The number is six digits");

}  // namespace

#undef MESSAGE_SCRIPT

const uint8_t* const message_text_scripts[kMessageTextCount] = {
    no_adaptor_script,       no_parallel_ports_script, no_network_script,
    eeprom_corrupted_script, no_parallel_ports_script, invalid_serial_script,
};

// clang-format off
const uint8_t ok_mark_script[] = {
    COLOUR, kOkMarkColour, '<', SP, 'O', 'K', SP, '>', EOL, END,
};
// clang-format on

// The two scripts copied and patched per call: their stored lengths end
// exactly on the end mark, and the operands sit where the painters patch.
TABLE_ASSERT(header_box_script[kHeaderBoxScriptBytes - 1] == kScriptEnd, "header box length");
TABLE_ASSERT(header_box_script[kHeaderBoxColourOperand - 1] == kScriptColour, "colour operand");
TABLE_ASSERT(entry_box_script[kEntryBoxScriptBytes - 1] == kScriptEnd, "entry box length");
TABLE_ASSERT(entry_box_script[kEntryBoxWidthOperands[0] - 1] == kScriptRepeat, "top width");
TABLE_ASSERT(entry_box_script[kEntryBoxWidthOperands[1] - 1] == kScriptSkip, "inside width");
TABLE_ASSERT(entry_box_script[kEntryBoxWidthOperands[2] - 1] == kScriptRepeat, "bottom width");
