// Code page 437 characters of the screen furniture.
#pragma once

#include <stdint.h>

// Names the character codes, for the low byte of a screen cell, that draw lines, corners, shades
// and blocks. They give these shapes only in a code page 437 font. Each lies above 05h and below
// FFh, so a draw script can hold it as a plain character: lower values are script codes, and FFh
// after a line end stops the script.
const uint8_t kSpace = 0x20;
const uint8_t kMediumShade = 0xB1;                // ▒
const uint8_t kLightVertical = 0xB3;              // │
const uint8_t kLightVerticalLeft = 0xB4;          // ┤
const uint8_t kDoubleVerticalSingleLeft = 0xB6;   // ╢
const uint8_t kDoubleVertical = 0xBA;             // ║
const uint8_t kDoubleDownLeft = 0xBB;             // ╗
const uint8_t kDoubleUpLeft = 0xBC;               // ╝
const uint8_t kLightDownLeft = 0xBF;              // ┐
const uint8_t kLightUpRight = 0xC0;               // └
const uint8_t kLightVerticalRight = 0xC3;         // ├
const uint8_t kLightHorizontal = 0xC4;            // ─
const uint8_t kDoubleVerticalSingleRight = 0xC7;  // ╟
const uint8_t kDoubleUpRight = 0xC8;              // ╚
const uint8_t kDoubleDownRight = 0xC9;            // ╔
const uint8_t kDoubleHorizontal = 0xCD;           // ═
const uint8_t kLightUpLeft = 0xD9;                // ┘
const uint8_t kLightDownRight = 0xDA;             // ┌
const uint8_t kFullBlock = 0xDB;                  // █
const uint8_t kLowerHalfBlock = 0xDC;             // ▄
const uint8_t kUpperHalfBlock = 0xDF;             // ▀
