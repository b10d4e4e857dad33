// The shell's records that the console and the panels share for the whole run.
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
const uint16_t kTextScratchSize = 128;
const uint16_t kSaveBufferBytes = 4096;

struct MenuItem {
    uint8_t row;
    uint8_t column;
    const char* title;
    char status[kStatusTextSize];
};

// 1 selects the black-and-white attribute table and switches shadows off.
extern uint8_t black_and_white;
// Entries 1 to 6; entry 0 is never used.
extern MenuItem menu_items[kMenuItemCount + 1];
extern uint8_t selected_item;
// The line in which the shell and the panels compose a text before drawing it.
extern char text_scratch[kTextScratchSize];
// The screen under an open panel and under an open message box.
extern uint8_t* panel_save;
extern uint8_t* message_save;
