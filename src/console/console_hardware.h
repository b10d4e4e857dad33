// The BIOS data area fields, ports and service numbers the console uses.
#pragma once

#include <stdint.h>

constexpr uint16_t kBiosDataSegment = 0x0040;
constexpr uint16_t kBdaVideoMode = 0x49;        // byte
constexpr uint16_t kBdaVideoColumns = 0x4A;     // word
constexpr uint16_t kBdaVideoPageOffset = 0x4E;  // word
constexpr uint16_t kBdaVideoPage = 0x62;        // byte
constexpr uint16_t kBdaCrtcPort = 0x63;         // word
constexpr uint16_t kBdaTimerTicks = 0x6C;       // word, low half of the tick count
constexpr uint16_t kBdaKeyboardFlags3 = 0x96;   // byte
constexpr uint8_t kEnhancedKeyboardBit = 0x10;  // 101/102-key keyboard installed

// The display status register sits 6 above the CRT controller's index port.
constexpr uint16_t kDisplayStatusFromCrtc = 6;
constexpr uint16_t kMonoDisplayStatusPort = 0x3BA;
constexpr uint8_t kDisplayRetraceBit = 0x01;
constexpr uint16_t kMonoVideoSegment = 0xB000;
constexpr uint16_t kColourVideoSegment = 0xB800;

// The timer's channel 2 drives the speaker through the gate bits of port 61h.
constexpr uint16_t kPitChannel2Port = 0x42;
constexpr uint16_t kPitCommandPort = 0x43;
constexpr uint16_t kSystemControlPort = 0x61;
constexpr uint8_t kSpeakerGateBits = 0x03;        // bit 0 timer 2 gate, bit 1 speaker data
constexpr uint8_t kPitChannel2SquareWave = 0xB6;  // channel 2, low then high byte, mode 3
constexpr uint32_t kPitInputClock = 0x120000;     // the timer's input clock, as counted here
constexpr uint16_t kBeepFrequencyHz = 1200;

constexpr uint8_t kVideoInterrupt = 0x10;
constexpr uint8_t kVideoSetCursor = 0x02;
constexpr uint8_t kVideoGetCursor = 0x03;
constexpr uint16_t kVideoScrollUpWholeWindow = 0x0600;  // AH=06h, AL=0 lines: clear
constexpr uint16_t kScreenLowerRight = 0x184F;          // row 24, column 79

constexpr uint8_t kKeyboardInterrupt = 0x16;
constexpr uint8_t kKeyboardRead = 0x00;
constexpr uint8_t kKeyboardEnhancedRead = 0x10;
// The enhanced read marks the keypad's '/' and Enter with this scan code.
constexpr uint8_t kEnhancedKeypadScan = 0xE0;
constexpr uint8_t kSlashCharacter = 0x2F;
constexpr uint8_t kEnterCharacter = 0x0D;

constexpr uint8_t kDosInterrupt = 0x21;
constexpr uint8_t kDosReadCharacterNoEcho = 0x08;
constexpr uint8_t kDosInputStatus = 0x0B;
