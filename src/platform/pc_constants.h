// The PC's own numbers: I/O ports and their bits, the BIOS data area, the
// processor flags, and the BIOS and DOS service numbers. Each is named here
// once; every part of the system that reaches the PC uses these names.
#pragma once

#include <stdint.h>

// --- 8253/8254 interval timer ----------------------------------------------
const uint16_t kPitChannel0Port = 0x40;
const uint16_t kPitChannel2Port = 0x42;
const uint16_t kPitCommandPort = 0x43;
// Counter 0, counter latch command; the mode the BIOS set stays as it is.
const uint8_t kPitLatchChannel0 = 0x00;
// Channel 2, low byte then high byte, mode 2 (rate generator), binary.
const uint8_t kPitChannel2RateGenerator = 0xB4;
// Channel 2, low byte then high byte, mode 3 (square wave), binary.
const uint8_t kPitChannel2SquareWave = 0xB6;
// The timer's input clock as the beep divisor counts it (the real clock is
// 1.19318 MHz; this rounder figure gives about 1214 Hz for 1200).
const uint32_t kPitInputClock = 0x120000;

// --- System control port B (61h) -------------------------------------------
// Reading it has no side effect, so a read also serves as one fixed-length
// cycle of the I/O bus.
const uint16_t kSystemControlPort = 0x61;
const uint8_t kTimer2GateBit = 0x01;   // bit 0: timer channel 2 counts
const uint8_t kSpeakerDataBit = 0x02;  // bit 1: channel 2 drives the speaker

// --- PS/2 system board -----------------------------------------------------
// The setup register opens system-board setup; only then does the option
// register of the built-in parallel port answer.
const uint16_t kPs2SetupPort = 0x94;
const uint16_t kPs2PortOptionPort = 0x102;
const uint8_t kPs2SetupClosedBit = 0x80;     // bit 7 clear: system-board setup open
const uint8_t kPs2PortCompatibleBit = 0x80;  // bit 7 set: compatible (output-only) mode

// --- Parallel port registers, as offsets from the port's base ---------------
const uint16_t kParallelDataOffset = 0;
const uint16_t kParallelStatusOffset = 1;
const uint16_t kParallelControlOffset = 2;

// --- Display ---------------------------------------------------------------
// The display status register sits 6 above the CRT controller's index port.
const uint16_t kDisplayStatusFromCrtc = 6;
const uint16_t kMonoCrtcPort = 0x3B4;  // the BIOS data area's CRTC port on a monochrome adaptor
const uint16_t kMonoDisplayStatusPort = 0x3BA;
const uint8_t kDisplayRetraceBit = 0x01;
// The BIOS video modes of the 80 x 25 text screen the program draws.
const uint8_t kVideoMode80x25Grey = 2;
const uint8_t kVideoMode80x25Colour = 3;
const uint8_t kVideoModeMonochrome = 7;
const uint8_t kTextScreenColumns = 80;
const uint8_t kTextScreenRows = 25;
const uint16_t kMonoVideoSegment = 0xB000;
const uint16_t kColourVideoSegment = 0xB800;

// --- Memory ----------------------------------------------------------------
const uint16_t kInterruptTableSegment = 0x0000;
const uint16_t kBytesPerVector = 4;  // offset word, then segment word
const uint16_t kParagraphsPerKb = 64;
const uint16_t kConventionalMemoryEndSegment = 0xA000;  // video memory from here up

// --- BIOS data area (segment 0040h) -----------------------------------------
const uint16_t kBiosDataSegment = 0x0040;
const uint16_t kBdaLptTable = 0x08;  // four words, LPT1 first
// The last of them, 40:0Eh, is where a BIOS with an extended BIOS data area
// keeps that area's segment instead of LPT4's base.
const uint8_t kBdaEbdaSegmentPosition = 3;
const uint16_t kBdaVideoMode = 0x49;         // byte
const uint16_t kBdaVideoColumns = 0x4A;      // word
const uint16_t kBdaVideoPageOffset = 0x4E;   // word
const uint16_t kBdaVideoPage = 0x62;         // byte
const uint16_t kBdaCrtcPort = 0x63;          // word
const uint16_t kBdaTextRowsMinusOne = 0x84;  // byte, EGA and later; 0 on CGA and MDA
const uint16_t kBdaCharacterHeight = 0x85;   // word, scan lines per character
const uint16_t kBdaTimerTicks = 0x6C;        // word, low half of the tick count
const uint16_t kBdaKeyboardFlags3 = 0x96;    // byte
const uint8_t kEnhancedKeyboardBit = 0x10;   // 101/102-key keyboard installed

// --- Processor flags -------------------------------------------------------
const uint16_t kFlagCarry = 0x0001;
const uint16_t kFlagInterrupt = 0x0200;
const uint32_t kEflagsAlignmentCheck = 0x40000;

// --- BIOS services ---------------------------------------------------------
const uint8_t kVideoInterrupt = 0x10;
const uint8_t kVideoSetMode = 0x00;             // AL = mode
const uint8_t kVideoCharacterGenerator = 0x11;  // AL = function, BL = font block
const uint8_t kVideoSetCursor = 0x02;
const uint8_t kVideoGetCursor = 0x03;
const uint16_t kVideoScrollUpWholeWindow = 0x0600;  // AH=06h, AL=0 lines: clear
const uint16_t kScreenLowerRight = 0x184F;          // DX: row 24, column 79

const uint8_t kBiosEquipmentList = 0x11;  // AX = the equipment word
const uint8_t kBiosMemorySize = 0x12;     // AX = conventional memory in KB

const uint8_t kBiosSystemServices = 0x15;
const uint8_t kGetConfigurationTable = 0xC0;  // ES:BX = the configuration table

const uint8_t kKeyboardInterrupt = 0x16;
const uint8_t kKeyboardRead = 0x00;
const uint8_t kKeyboardEnhancedRead = 0x10;
// The enhanced read marks the keypad's '/' and Enter with this scan code.
const uint8_t kEnhancedKeypadScan = 0xE0;

const uint8_t kBiosPrinterServices = 0x17;
const uint8_t kPrinterExtensionCall = 0xE2;  // AH; answered with AH = FFh
const uint8_t kPrinterExtensionPresent = 0xFF;

// --- DOS services ----------------------------------------------------------
const uint8_t kDosInterrupt = 0x21;
// INT 21h functions (AH).
const uint8_t kDosReadCharacterNoEcho = 0x08;
const uint8_t kDosInputStatus = 0x0B;
const uint8_t kDosGetDate = 0x2A;  // CX year, DH month, DL day
const uint8_t kDosGetTime = 0x2C;
const uint8_t kDosGetVersion = 0x30;
const uint8_t kDosGetVector = 0x35;  // AL = vector; ES:BX = handler
const uint8_t kDosWriteHandle = 0x40;
const uint8_t kDosExit = 0x4C;
const uint8_t kDosListOfLists = 0x52;    // ES:BX = DOS list of lists
const uint8_t kDosStationNumber = 0xDC;  // NetWare: CX = station number
const uint16_t kStandardOutput = 1;      // the handle

const uint8_t kNetworkInterrupt = 0x2A;    // the network installation check
const uint8_t kMultiplexInterrupt = 0x2F;  // DOS multiplex
// A multiplex handler answers its installation check (AL = 00h) with FFh.
const uint8_t kMultiplexInstalled = 0xFF;
const uint8_t kNetbiosInterrupt = 0x5C;
const uint8_t kDecnetInterrupt = 0x69;
