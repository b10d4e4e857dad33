// Code page 437 characters of the screen furniture.
#pragma once

#include <stdint.h>

constexpr uint8_t kSpace = 0x20;
constexpr uint8_t kMediumShade = 0xB1;                // ▒
constexpr uint8_t kLightVertical = 0xB3;              // │
constexpr uint8_t kLightVerticalLeft = 0xB4;          // ┤
constexpr uint8_t kDoubleVerticalSingleLeft = 0xB6;   // ╢
constexpr uint8_t kDoubleVertical = 0xBA;             // ║
constexpr uint8_t kDoubleDownLeft = 0xBB;             // ╗
constexpr uint8_t kDoubleUpLeft = 0xBC;               // ╝
constexpr uint8_t kLightDownLeft = 0xBF;              // ┐
constexpr uint8_t kLightUpRight = 0xC0;               // └
constexpr uint8_t kLightVerticalRight = 0xC3;         // ├
constexpr uint8_t kLightHorizontal = 0xC4;            // ─
constexpr uint8_t kDoubleVerticalSingleRight = 0xC7;  // ╟
constexpr uint8_t kDoubleUpRight = 0xC8;              // ╚
constexpr uint8_t kDoubleDownRight = 0xC9;            // ╔
constexpr uint8_t kDoubleHorizontal = 0xCD;           // ═
constexpr uint8_t kLightUpLeft = 0xD9;                // ┘
constexpr uint8_t kLightDownRight = 0xDA;             // ┌
constexpr uint8_t kFullBlock = 0xDB;                  // █
constexpr uint8_t kLowerHalfBlock = 0xDC;             // ▄
constexpr uint8_t kUpperHalfBlock = 0xDF;             // ▀
