// The BIOS data area fields, ports and service numbers the console uses.
#pragma once

#include <stdint.h>

const uint16_t kBiosDataSegment = 0x0040;
const uint16_t kBdaVideoMode = 0x49;        // byte
const uint16_t kBdaVideoColumns = 0x4A;     // word
const uint16_t kBdaVideoPageOffset = 0x4E;  // word
const uint16_t kBdaVideoPage = 0x62;        // byte
const uint16_t kBdaCrtcPort = 0x63;         // word
const uint16_t kBdaTimerTicks = 0x6C;       // word, low half of the tick count
const uint16_t kBdaKeyboardFlags3 = 0x96;   // byte
const uint8_t kEnhancedKeyboardBit = 0x10;  // 101/102-key keyboard installed

// The display status register sits 6 above the CRT controller's index port.
const uint16_t kDisplayStatusFromCrtc = 6;
const uint16_t kMonoDisplayStatusPort = 0x3BA;
const uint8_t kDisplayRetraceBit = 0x01;
const uint16_t kMonoVideoSegment = 0xB000;
const uint16_t kColourVideoSegment = 0xB800;

// The timer's channel 2 drives the speaker through the gate bits of port 61h.
const uint16_t kPitChannel2Port = 0x42;
const uint16_t kPitCommandPort = 0x43;
const uint16_t kSystemControlPort = 0x61;
const uint8_t kSpeakerGateBits = 0x03;        // bit 0 timer 2 gate, bit 1 speaker data
const uint8_t kPitChannel2SquareWave = 0xB6;  // channel 2, low then high byte, mode 3
const uint32_t kPitInputClock = 0x120000;     // the timer's input clock, as counted here
const uint16_t kBeepFrequencyHz = 1200;

const uint8_t kVideoInterrupt = 0x10;
const uint8_t kVideoSetCursor = 0x02;
const uint8_t kVideoGetCursor = 0x03;
const uint16_t kVideoScrollUpWholeWindow = 0x0600;  // AH=06h, AL=0 lines: clear
const uint16_t kScreenLowerRight = 0x184F;          // row 24, column 79

const uint8_t kKeyboardInterrupt = 0x16;
const uint8_t kKeyboardRead = 0x00;
const uint8_t kKeyboardEnhancedRead = 0x10;
// The enhanced read marks the keypad's '/' and Enter with this scan code.
const uint8_t kEnhancedKeypadScan = 0xE0;
const uint8_t kSlashCharacter = 0x2F;
const uint8_t kEnterCharacter = 0x0D;

const uint8_t kDosInterrupt = 0x21;
const uint8_t kDosReadCharacterNoEcho = 0x08;
const uint8_t kDosInputStatus = 0x0B;
