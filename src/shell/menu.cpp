/*
 * Draws the menu's item boxes and runs the key loop that moves between them and opens them.
 * run_menu gives Enter to open_item and every other key to item_after_move, whose 0 ends the
 * program. The boxes are drawn from menu_items, so the places, titles and status texts must be
 * filled in before the first draw. Opening an adaptor item repeats the detection, which can change
 * the status of both adaptor items, so both are drawn again afterwards.
 */
#include "shell/menu.h"

#include "console/colour_roles.h"
#include "console/console.h"
#include "console/console_state.h"
#include "console/format_text.h"
#include "console/scan_codes.h"
#include "console/templates.h"
#include "console/text.h"
#include "console/text_mode.h"
#include "diagnostics/controller_address.h"
#include "diagnostics/test_verdicts.h"
#include "panels/menu_panels.h"
#include "panels/product_texts.h"
#include "platform/pc.h"
#include "shell/command_line.h"
#include "shell/menu_state.h"
#include "shell/menu_status.h"

namespace {

const uint8_t kItemHalfWidth = 11;  // boxes are 22 columns wide

// A 9-character title in the box at column 8 starts at 8 + 11 - 4 = 15, which leaves 7 columns
// free on its left and 6 on its right. A text over 22 characters would not fit the box.
uint8_t centred_column(uint8_t box_column, const char* text) {
    return static_cast<uint8_t>(box_column + kItemHalfWidth - text_length(text) / 2);
}

void draw_item(uint8_t item, ItemStyle::Value style, ColourIndex colour) {
    const MenuItem& entry = menu_items[item];
    draw_item_box(style, entry.row, entry.column);
    const uint8_t title_column = centred_column(entry.column, entry.title);
    put_text(colour, static_cast<uint8_t>(entry.row + 1), title_column, entry.title);
    // Only the selected style moves the cursor, so plain items can be drawn after it without
    // taking the cursor off its title.
    if (style == ItemStyle::Selected) set_cursor(static_cast<uint8_t>(entry.row + 1), title_column);
    put_text(colour, static_cast<uint8_t>(entry.row + 3),
             centred_column(entry.column, entry.status), entry.status);
}

void move_selection(uint8_t new_item) {
    // The old box has to be drawn plain while selected_item still names it.
    draw_item_plain(selected_item);
    selected_item = new_item;
    draw_item_selected(selected_item);
}

void open_item(uint8_t item) {
    switch (item) {
        case Menu::Computer:
            show_computer_panel();
            break;
        case Menu::AdaptorTests:
            // Without a unit the tests are skipped, but the panel is still shown.
            if (detect_unit_for_menu() != 0) {
                show_testing_screen();
                check_record_for_menu();
                run_adaptor_tests();
            }
            show_tests_panel();
            draw_item_selected(Menu::AdaptorTests);
            draw_item_plain(Menu::AdaptorData);
            break;
        case Menu::ParallelPorts:
            show_ports_panel();
            break;
        case Menu::AdaptorData: {
            if (detect_unit_for_menu() != 0) {
                load_controller_address();
                decode_record_for_menu();
                // Checking after decoding lets a failed check replace the serial number just
                // written with the no-data text; a valid record leaves it standing.
                check_record_for_menu();
            }
            const uint8_t decoded = show_adaptor_data_panel();
            // Any answer but kDataPanelRecordKept is used as the has_serial flag: 0 writes the
            // no-data text, other values the serial number.
            if (decoded != kDataPanelRecordKept) write_record_decode_status(decoded);
            draw_item_selected(Menu::AdaptorData);
            draw_item_plain(Menu::AdaptorTests);
            break;
        }
        case Menu::Network:
            show_network_panel();
            break;
        default:
            show_help();
            break;
    }
}

}  // namespace

void draw_item_selected(uint8_t item) {
    draw_item(item, ItemStyle::Selected, kItemSelectedColour);
}

void draw_item_plain(uint8_t item) {
    draw_item(item, ItemStyle::Plain, kItemPlainColour);
}

// Odd items form the left column, even items the right one. Up and Down walk
// the left column down into the right one as one cycle (Computer, Parallel
// Ports, Network, Adaptor Tests, Adaptor Data, Help); PgUp and PgDn wrap
// within the column.
uint8_t item_after_move(uint8_t item, uint8_t scan_code) {
    const bool in_top_row = item <= kMenuColumns;
    const bool in_bottom_row = item > kMenuItemCount - kMenuColumns;
    // For items 1 and 2 this does not give an item (1 - 2 becomes 255), so it may be used only
    // after the in_top_row test; row_below likewise needs the in_bottom_row test.
    const uint8_t row_above = static_cast<uint8_t>(item - kMenuColumns);
    const uint8_t row_below = static_cast<uint8_t>(item + kMenuColumns);
    switch (scan_code) {
        case ScanTab:
        case ScanRight:
            if (item == kMenuItemCount) return Menu::Computer;
            // Goes by item number, so Right on Adaptor Tests (2) leads to Parallel Ports (3), the
            // left item one row down.
            return static_cast<uint8_t>(item + 1);
        case ScanLeft:
            if (item == Menu::Computer) return kMenuItemCount;
            return static_cast<uint8_t>(item - 1);
        case ScanHome:
            return Menu::Computer;
        case ScanEnd:
            return kMenuItemCount;
        case ScanUp:
            if (!in_top_row) return row_above;
            return item == Menu::Computer ? Menu::Help : Menu::Network;
        case ScanDown:
            if (!in_bottom_row) return row_below;
            return item == Menu::Network ? Menu::AdaptorTests : Menu::Computer;
        case ScanPgUp:
            if (!in_top_row) return row_above;
            return item == Menu::Computer ? Menu::Network : Menu::Help;
        case ScanPgDn:
            if (!in_bottom_row) return row_below;
            return item == Menu::Network ? Menu::Computer : Menu::AdaptorTests;
        default:
            // No item has the number 0, so run_menu can take it as "not a move key".
            return 0;
    }
}

void show_exit_screen() {
    // Putting back the mode the program found clears the screen; a clear
    // through the BIOS in a graphics mode would paint it instead.
    if (restore_found_video_mode() == 0) clear_screen(kExitScreenColour);
    set_cursor(0, 0);
    format_text(text_scratch, kTextScratchSize, "%s%s : Finished\n", kProductTitle,
                kProductVersion);
    print_text(text_scratch);
    print_text(" ");
}

void run_menu() {
    for (;;) {
        while (key_ready() == 0) {
        }
        // The scan code is the high byte of the key word; the character in the low byte is
        // ignored.
        const uint8_t scan_code = high_byte(read_key());
        if (scan_code == ScanEnter) {
            open_item(selected_item);
            continue;
        }
        const uint8_t next = item_after_move(selected_item, scan_code);
        // Every key that is neither Enter nor a move key leaves the menu, Esc among them.
        if (next == 0) break;
        if (next != selected_item) move_selection(next);
    }
    show_exit_screen();
    end_process(kExitCode);
}
