// Keyboard scan codes (set 1 make codes) of the keys the system acts on, as
// read_key returns them in the high byte on either keyboard.
#pragma once

#include <stdint.h>
#include "platform/compiler.h"

enum ScanCode BYTE_ENUM {
    ScanEscape = 0x01,
    ScanBackspace = 0x0E,
    ScanTab = 0x0F,
    ScanEnter = 0x1C,
    ScanSlash = 0x35,
    ScanF1 = 0x3B,
    ScanHome = 0x47,
    ScanUp = 0x48,
    ScanPgUp = 0x49,
    ScanLeft = 0x4B,
    ScanRight = 0x4D,
    ScanEnd = 0x4F,
    ScanDown = 0x50,
    ScanPgDn = 0x51,
    ScanDelete = 0x53,
};

// Character codes (the low byte of read_key) the system acts on.
const uint8_t kEnterCharacter = 0x0D;
const uint8_t kEscapeCharacter = 0x1B;
const uint8_t kFirstPrintableCharacter = 0x20;
const uint8_t kSlashCharacter = 0x2F;
