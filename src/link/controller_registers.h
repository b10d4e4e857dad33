// The DP8390-family controller's registers and command values as the system
// uses them (datasheet names; page 0 unless marked page 1).
#pragma once

#include <stdint.h>

const uint8_t kRegCommand = 0x00;           // CR, in every page
const uint8_t kRegPageStart = 0x01;         // PSTART (write)
const uint8_t kRegPageStop = 0x02;          // PSTOP (write)
const uint8_t kRegBoundary = 0x03;          // BNRY
const uint8_t kRegTransmitPage = 0x04;      // TPSR (write) / TSR (read)
const uint8_t kRegTransmitCount0 = 0x05;    // TBCR0 (write)
const uint8_t kRegTransmitCount1 = 0x06;    // TBCR1 (write) / FIFO (read)
const uint8_t kRegInterruptStatus = 0x07;   // ISR, write 1 to clear
const uint8_t kRegRemoteStart0 = 0x08;      // RSAR0
const uint8_t kRegRemoteStart1 = 0x09;      // RSAR1
const uint8_t kRegRemoteCount0 = 0x0A;      // RBCR0
const uint8_t kRegRemoteCount1 = 0x0B;      // RBCR1
const uint8_t kRegReceiveConfig = 0x0C;     // RCR (write) / RSR (read)
const uint8_t kRegTransmitConfig = 0x0D;    // TCR (write)
const uint8_t kRegDataConfig = 0x0E;        // DCR (write)
const uint8_t kRegInterruptMask = 0x0F;     // IMR (write)
const uint8_t kRegPhysicalAddress0 = 0x01;  // page 1: PAR0, PAR1-PAR5 follow
const uint8_t kRegCurrentPage = 0x07;       // page 1: CURR

// Command register values.
const uint8_t kCmdStopPage0 = 0x21;    // STP, abort remote DMA, page 0
const uint8_t kCmdStartPage0 = 0x22;   // STA, abort remote DMA, page 0
const uint8_t kCmdStopPage1 = 0x61;    // STP, abort remote DMA, page 1
const uint8_t kCmdRemoteWrite = 0x12;  // STA, remote write
const uint8_t kCmdRemoteRead = 0x0A;   // STA, remote read
// The stop command read back: 21h, or 23h from a controller whose start bit
// survives the stop. Either proves that a controller answered.
const uint8_t kCmdStopPage0StillStarted = 0x23;

// Controller set-up values.
const uint8_t kDcrFifo8Bytes = 0x40;        // FT1: FIFO threshold 8 bytes, byte-wide DMA
const uint8_t kRcrOwnAddressOnly = 0x00;    // frames to the station address only
const uint8_t kTcrInternalLoopback = 0x02;  // LB0: loop inside the controller
const uint8_t kTcrNormal = 0x00;
const uint8_t kReceiveRingStart = 0x26;    // pages 26h ...
const uint8_t kReceiveRingStop = 0x40;     // ... to 40h
const uint8_t kReceiveCurrentPage = 0x27;  // CURR one page past BNRY: ring empty
const uint8_t kTransmitBufferPage = 0x20;
const uint8_t kIsrClearAll = 0xFF;
const uint8_t kImrMaskAll = 0x00;
const uint8_t kRemoteCountNone = 0x00;
