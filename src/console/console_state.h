// What the console keeps for the whole run: the choice of attribute table,
// the two save buffers and the line a text is composed in before it is drawn.
// The shell sets them at start-up; the console and the panels use them.
#pragma once

#include <stdint.h>

const uint16_t kTextScratchSize = 128;
const uint16_t kSaveBufferBytes = 4096;

// 1 selects the black-and-white attribute table and switches shadows off.
extern uint8_t black_and_white;
// The line in which the shell and the panels compose a text before drawing it.
extern char text_scratch[kTextScratchSize];
// The screen under an open panel and under an open message box, each
// kSaveBufferBytes long.
extern uint8_t* panel_save;
extern uint8_t* message_save;
