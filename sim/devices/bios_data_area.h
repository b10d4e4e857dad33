// Addresses of the real-mode memory map the simulated PC fills at power-on:
// the interrupt vector table, the BIOS data area at segment 40h, video memory
// and the ROM. Offsets are those of the IBM PC/AT BIOS.
#pragma once

#include <cstdint>

namespace sim {

constexpr uint32_t kMemoryBytes = 0x100000;          // 1 MB, real-mode address space
constexpr uint32_t kAddressMask = kMemoryBytes - 1;  // A20 off: addresses wrap at 1 MB

constexpr uint16_t kBdaSegment = 0x0040;
constexpr uint16_t kBdaLptBases = 0x08;  // 4 words: LPT1..LPT4 base ports
constexpr uint8_t kBdaLptCount = 4;
// word: the EBDA's segment on machines that have one, in place of LPT4's base
constexpr uint16_t kBdaEbdaSegment = 0x0E;
constexpr uint16_t kEbdaSizeKb = 0x00;        // byte at EBDA:0000: the area's size in KB
constexpr uint16_t kBdaEquipment = 0x10;      // word: equipment list (INT 11h)
constexpr uint16_t kBdaMemoryKb = 0x13;       // word: conventional memory (INT 12h)
constexpr uint16_t kBdaKeyboardFlags = 0x17;  // byte: shift states
constexpr uint16_t kBdaKeyboardHead = 0x1A;   // word: offset of the next key to read
constexpr uint16_t kBdaKeyboardTail = 0x1C;   // word: offset of the next free slot
constexpr uint16_t kBdaKeyboardRing = 0x1E;   // 16 words of keys (15 usable)
constexpr uint16_t kBdaKeyboardRingEnd = 0x3E;
constexpr uint16_t kBdaVideoMode = 0x49;          // byte: current BIOS video mode
constexpr uint16_t kBdaColumns = 0x4A;            // word: text columns
constexpr uint16_t kBdaPageSize = 0x4C;           // word: bytes per display page
constexpr uint16_t kBdaPageOffset = 0x4E;         // word: offset of the active page
constexpr uint16_t kBdaCursorPositions = 0x50;    // 8 words: column low, row high
constexpr uint16_t kBdaCursorShape = 0x60;        // word: end line low, start line high
constexpr uint16_t kBdaActivePage = 0x62;         // byte
constexpr uint16_t kBdaCrtcPort = 0x63;           // word: 3D4h colour, 3B4h mono
constexpr uint16_t kBdaCrtModeControl = 0x65;     // byte: last mode control value
constexpr uint16_t kBdaCrtPalette = 0x66;         // byte: last colour select value
constexpr uint16_t kBdaTickCount = 0x6C;          // dword: timer ticks since midnight
constexpr uint16_t kBdaMidnightFlag = 0x70;       // byte: set when the count wrapped
constexpr uint16_t kBdaPrinterTimeouts = 0x78;    // 4 bytes
constexpr uint16_t kBdaKeyboardRingStart = 0x80;  // word: ring start offset
constexpr uint16_t kBdaKeyboardRingLimit = 0x82;  // word: ring end offset
constexpr uint16_t kBdaRowsMinusOne = 0x84;       // byte: text rows - 1 (EGA and later)
constexpr uint16_t kBdaCharHeight = 0x85;         // word: scan lines per character
constexpr uint16_t kBdaKeyboardStatus3 = 0x96;    // byte: bit 4 = 101/102-key keyboard
constexpr uint8_t kKeyboardEnhancedBit = 0x10;

// Ticks of the 18.2 Hz timer per day: the count wraps to 0 here and the
// midnight flag is set.
constexpr uint32_t kTicksPerDay = 0x1800B0;

constexpr uint8_t kVideoModeColourText = 3;  // 80 x 25, 16 colours
constexpr uint8_t kVideoModeMonoText = 7;    // 80 x 25, MDA/Hercules
constexpr uint16_t kCrtcPortColour = 0x3D4;
constexpr uint16_t kCrtcPortMono = 0x3B4;
constexpr uint16_t kVideoSegmentColour = 0xB800;
constexpr uint16_t kVideoSegmentMono = 0xB000;
constexpr uint16_t kTextColumns = 80;
constexpr uint16_t kTextRows = 25;
constexpr uint16_t kTextPageBytes = 0x1000;      // what the BIOS reports for 80 x 25
constexpr uint16_t kBlankCell = 0x0720;          // space, light gray on black
constexpr uint16_t kCursorShapeColour = 0x0607;  // start line 6, end line 7
constexpr uint16_t kCursorShapeMono = 0x0B0C;
constexpr uint8_t kCharHeightColour = 16;  // the VGA's 8x16 font
constexpr uint8_t kCharHeightMono = 14;    // the MDA's 9x14 font

// The ROM. Entry points of the BIOS services at the addresses of the IBM
// PC/AT BIOS, so that vectors look as they do on a real machine; each entry
// holds an IRET.
constexpr uint16_t kRomSegment = 0xF000;
// Its linear start: writes from here to the top of the megabyte are lost.
constexpr uint32_t kRomStart = static_cast<uint32_t>(kRomSegment) << 4;
constexpr uint16_t kRomDummyIret = 0xFF53;           // unused vectors of the BIOS range
constexpr uint16_t kRomTimerIrq = 0xFEA5;            // INT 08h
constexpr uint16_t kRomKeyboardIrq = 0xE987;         // INT 09h
constexpr uint16_t kRomVideo = 0xF065;               // INT 10h
constexpr uint16_t kRomEquipment = 0xF84D;           // INT 11h
constexpr uint16_t kRomMemorySize = 0xF841;          // INT 12h
constexpr uint16_t kRomDisk = 0xEC59;                // INT 13h
constexpr uint16_t kRomSerial = 0xE739;              // INT 14h
constexpr uint16_t kRomSystem = 0xF859;              // INT 15h
constexpr uint16_t kRomKeyboard = 0xE82E;            // INT 16h
constexpr uint16_t kRomPrinter = 0xEFD2;             // INT 17h
constexpr uint16_t kRomBootstrap = 0xE6F2;           // INT 19h
constexpr uint16_t kRomTimeOfDay = 0xFE6E;           // INT 1Ah
constexpr uint16_t kRomVideoParameters = 0xF0A4;     // INT 1Dh points at data
constexpr uint16_t kRomDisketteParameters = 0xEFC7;  // INT 1Eh points at data
constexpr uint16_t kRomConfigTable = 0xE6F5;         // system configuration table
constexpr uint16_t kRomModelByte = 0xFFFE;           // the model byte of old BIOSes
// Entry points of the DOS services (INT 20h to 2Fh), one IRET each, 4 bytes
// apart, in an unused stretch of the ROM.
constexpr uint16_t kRomDosEntries = 0xD000;
// DOS's divide-error handler (INT 00h), after them.
constexpr uint16_t kRomDosDivideOverflow = 0xD040;

// Length word of the configuration table: model, submodel, revision and the
// four feature bytes follow it.
constexpr uint16_t kConfigTableLength = 8;

// DOS structures in low memory: the list of lists (INT 21h AH=52h) and the
// device chain it leads to.
constexpr uint16_t kDosSegment = 0x0070;
constexpr uint16_t kDosListOfLists = 0x0100;  // ES:BX of AH=52h
constexpr uint16_t kDosDeviceChain = 0x0200;  // CON, AUX, PRN, CLOCK$ ... after NUL
constexpr uint16_t kDeviceHeaderBytes = 0x12;

// Where the program itself lies: the blocks it hands to services by far
// pointer are placed here for the call.
constexpr uint16_t kProgramSegment = 0x1000;

// Byte offsets of the cells of one text row.
constexpr uint16_t kCellBytes = 2;

}  // namespace sim
