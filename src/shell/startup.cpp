/*
 * Takes the program from its command line to the menu loop. korvedia_main resets the shared
 * records, reads the options, reserves the save buffers and switches to text mode, and then fills
 * the screen while the survey, port census, network and adaptor steps run. Each step's status text
 * is written right after it, and the item boxes are drawn last, when all the texts stand. The
 * early ways out, for the usage text and for lack of memory, both go through end_process.
 */
#include "shell/startup.h"

#include "console/colour_roles.h"
#include "console/console.h"
#include "console/console_state.h"
#include "console/format_text.h"
#include "console/templates.h"
#include "console/text.h"
#include "console/text_mode.h"
#include "eeprom/adaptor_record.h"
#include "link/adaptor_link.h"
#include "netdetect/network_info.h"
#include "panels/panel_labels.h"
#include "panels/product_texts.h"
#include "platform/pc.h"
#include "platform/pc_constants.h"
#include "shell/command_line.h"
#include "shell/korvedia_main.h"
#include "shell/menu.h"
#include "shell/menu_state.h"
#include "shell/menu_status.h"
#include "survey/machine_info.h"
#include "survey/port_census.h"

namespace {

const uint16_t kTitlePauseTicks = 27;  // about one and a half seconds

// Row 24, 80 characters. The arrows are code page 437 glyphs; the right arrow
// is stored as E0h, which put_text shows as 1Ah.
const char kKeyHelpLine[] =
    "    Use \x1B, \xE0, \x18 and \x19 to move around the screen and ENTER to select "
    "function    ";

struct ItemPlace {
    uint8_t row;
    uint8_t column;
    uint8_t label;  // entry of panel_labels holding the title
};

// Indexed by item number, with entry 0 as a filler. Odd items stand at column 8 and even ones at
// 50, so the 22-column boxes cover columns 8 to 29 and 50 to 71.
const ItemPlace kItemPlaces[kMenuItemCount + 1] = {
    {0, 0, 0},
    {5, 8, kLabelComputerTitle},
    {5, 50, kLabelAdaptorTestsTitle},
    {11, 8, kLabelParallelPortsTitle},
    {11, 50, kLabelAdaptorDataTitle},
    {17, 8, kLabelNetworkTitle},
    {17, 50, kLabelHelpTitle},
};

const char kHelpItemStatus[] = "More Information";
const char kMemoryMessage1[] = "\n\nInsufficient memory. Clear out some of your applications";
const char kMemoryMessage2[] = "\nfrom DOS memory.";

}  // namespace

// Answers 1 when either buffer cannot be had. A first buffer already taken is not given back here,
// as the caller ends the process at once.
uint8_t reserve_save_buffers() {
    panel_save = static_cast<uint8_t*>(allocate(kSaveBufferBytes));
    if (panel_save == nullptr) return 1;
    message_save = static_cast<uint8_t*>(allocate(kSaveBufferBytes));
    if (message_save == nullptr) return 1;
    return 0;
}

void init_menu_items() {
    for (uint8_t item = Menu::Computer; item <= kMenuItemCount; ++item) {
        menu_items[item].row = kItemPlaces[item].row;
        menu_items[item].column = kItemPlaces[item].column;
        menu_items[item].title = panel_labels[kItemPlaces[item].label];
        // Empties the status, so this has to run before any of the write_..._status functions.
        menu_items[item].status[0] = 0;
    }
    copy_text(menu_items[Menu::Help].status, kStatusTextSize, kHelpItemStatus);
}

void show_title_screen() {
    // Only ever turns the flag on, so /B from the command line stays in force on a colour screen.
    if (video_state.video_mode == kVideoModeMonochrome) black_and_white = 1;
    clear_screen(kBackdropColour);
    set_cursor(0, 0);
    format_text(text_scratch, kTextScratchSize, "%s%s", kProductTitle, kProductVersion);
    put_text(kBackdropColour, 0, 0, text_scratch);
    put_text(kBackdropColour, 1, 0, kMakerCopyrightLine);
    wait_ticks(kTitlePauseTicks);
}

void draw_backdrop() {
    clear_screen(kBackdropColour);
    paint_backdrop();
}

void draw_header() {
    draw_header_box(kHeaderColour, 0, 0);
    put_text(kHeaderColour, 1, 2, kHeaderProductName);
    // The date comes from machine_info, so the header is drawn after survey_machine.
    put_text(kHeaderColour, 1, 53, machine_info.date_text);
    // Centres the line on the 80-column screen: a text of 30 characters would start at column 40 -
    // 15 = 25.
    const uint8_t centred = static_cast<uint8_t>(40 - text_length(kHeaderUtilityLine) / 2);
    put_text(kHeaderColour, 2, centred, kHeaderUtilityLine);
}

void draw_status_line() {
    put_text(kBackdropColour, 24, 0, kKeyHelpLine);
}

void korvedia_main(int argc, const char* const* argv) {
    // The system's records start as a DOS program's data segment would.
    black_and_white = 0;
    selected_item = Menu::Computer;
    // The pointers are globals and may be left from an earlier run in the same process, whose
    // blocks are freed when the next machine is attached.
    panel_save = nullptr;
    message_save = nullptr;
    reset_adaptor_record();

    parse_command_line(argc, argv);
    init_keyboard();
    // Has to come before select_text_mode, so that the state captured is the one the user left.
    capture_video_state();
    if (reserve_save_buffers() != 0) {
        print_text(kMemoryMessage1);
        print_text(kMemoryMessage2);
        end_process(kExitCode);
    }
    // The memory message above still goes to the screen as the user left it.
    select_text_mode();
    init_menu_items();
    show_title_screen();
    draw_backdrop();
    survey_machine();
    write_computer_status();
    draw_header();
    draw_status_line();
    take_port_census();
    write_ports_status();
    detect_network_software();
    write_network_status();
    calibrate_io_delay();
    // The status texts need no else branches: detection has already written "No unit" and a failed
    // check "No EEPROM data". Only a record that passed its check is decoded for its serial
    // number.
    if (detect_unit_for_menu() != 0) {
        if (check_record_for_menu() != 0) decode_record_for_menu();
    }
    for (uint8_t item = Menu::Computer; item <= kMenuItemCount; ++item) {
        if (item == selected_item) {
            draw_item_selected(item);
        } else {
            draw_item_plain(item);
        }
    }
    // The Computer item was drawn first, so the cursor is already on its
    // title; the others are plain and leave it there.
    run_menu();
}
