/*
 * Holds the console's shared state; both save pointers start null.
 */
#include "console/console_state.h"

uint8_t black_and_white = 0;
char text_scratch[kTextScratchSize] = {0};
uint8_t* panel_save = nullptr;
uint8_t* message_save = nullptr;
