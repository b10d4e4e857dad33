// The main menu's records for the whole run: its items with their status
// texts and the selected one. The console's own state (attribute table, save
// buffers, scratch line) is in console/console_state.h.
#pragma once

#include <stdint.h>

// The program always ends with exit code 1, whatever made it end.
const uint8_t kExitCode = 1;

// The main menu's items as menu_items numbers them: two columns, odd
// numbers on the left and even ones on the right, from the top down.
struct Menu {
    enum Item {
        Computer = 1,
        AdaptorTests = 2,
        ParallelPorts = 3,
        AdaptorData = 4,
        Network = 5,
        Help = 6,
    };
};
const uint8_t kMenuItemCount = Menu::Help;
const uint8_t kMenuColumns = 2;
const uint8_t kStatusTextSize = 20;  // 19 characters and the zero

struct MenuItem {
    uint8_t row;
    uint8_t column;
    const char* title;
    char status[kStatusTextSize];
};

// Entries 1 to 6; entry 0 is never used.
extern MenuItem menu_items[kMenuItemCount + 1];
extern uint8_t selected_item;
