// The loopback tests: one fixed frame sent through the controller and looped
// back, inside the controller (NIC loopback) or through the serial network
// interface in front of the cable (SNI loopback), and the checks of what the
// controller reports afterwards.
//
// The routines assume init_controller has run since the last test that
// changed the controller's set-up: transmit page 20h, receive ring 26h to
// 40h, station_address in PAR0-PAR5.
#pragma once

#include <stdint.h>

#include "link/controller_registers.h"

// Registers read back during a loopback (page 0), under the names of their
// read side.
const uint8_t kRegTransmitStatus = kRegTransmitPage;  // TSR
const uint8_t kRegFifo = kRegTransmitCount1;          // FIFO
const uint8_t kRegReceiveStatus = kRegReceiveConfig;  // RSR

// Start, transmit packet, abort remote DMA, page 0.
const uint8_t kCmdTransmit = 0x26;

// ISR bits.
const uint8_t kIsrPacketTransmitted = 0x02;  // PTX
const uint8_t kIsrTransmitError = 0x08;      // TXE
const uint8_t kIsrRemoteDmaComplete = 0x40;  // RDC
// TSR bits.
const uint8_t kTsrPacketTransmitted = 0x01;  // PTX
// RSR bits.
const uint8_t kRsrPacketReceived = 0x01;  // PRX
const uint8_t kRsrMissedPacket = 0x10;    // MPA

// TCR values of the two loopbacks: CRC generation inhibited, loopback inside
// the controller (LB = 01) or through the serial network interface (LB = 10).
const uint8_t kTcrNicLoopback = 0x03;
const uint8_t kTcrSniLoopback = 0x05;

// The frame as it goes out: destination, source, the frame length (payload
// + 14, low byte first), then the payload.
const uint8_t kEthernetAddressBytes = 6;
const uint8_t kFrameHeaderBytes = 14;
const uint8_t kLoopbackPayloadBytes = 50;
struct LoopbackFrame {
    uint8_t destination[kEthernetAddressBytes];
    uint8_t source[kEthernetAddressBytes];
    uint8_t length[2];  // low byte, high byte
    uint8_t payload[kLoopbackPayloadBytes];
};
static_assert(sizeof(LoopbackFrame) == kFrameHeaderBytes + kLoopbackPayloadBytes,
              "the frame is laid out exactly as it is sent");

// 12h 34h 56h 78h twelve times, then 12h 34h; zero-ended.
extern const char loopback_payload[];
// What the frame takes on the heap: the payload's measured length + 14.
uint16_t loopback_frame_bytes();

// What one loopback run recorded, for loopback_result_differs.
struct LoopbackStatus {
    uint8_t tcr;  // the loopback mode written to TCR
    uint8_t tsr;  // TSR after the transmission
    uint8_t rsr;  // the last RSR read while looking for the reception
    uint8_t isr;  // the last ISR read while waiting for the transmission
};
extern LoopbackStatus loopback_status;

// Expected-result rows of loopback_result_differs.
const uint8_t kNicLoopbackRow = 0;
const uint8_t kSniLoopbackRow = 1;
const uint8_t kFifoBytesRead = 7;

// Fills `frame` with the two addresses, the length word and the payload.
void build_loopback_frame(LoopbackFrame& frame, const uint8_t* destination, const uint8_t* source);
// Moves `length` bytes of `frame` into the transmit page by remote DMA and
// starts the transmission with TCR = `loopback_mode`: 0 once started, 1 when
// the controller never reported the end of the remote DMA.
uint8_t transmit_frame(const LoopbackFrame& frame, uint16_t length, uint8_t loopback_mode);
// 0 when TSR reports the packet transmitted, 2 when it does not.
uint8_t wait_transmit_done();
// 0 when the controller reported a reception (PRX or MPA), 4 when not.
uint8_t check_received();
// Seven reads of the FIFO register into `bytes`.
void read_fifo_bytes(uint8_t* bytes);
// 0 when the FIFO bytes and loopback_status match expected row `row`, else 1.
uint8_t loopback_result_differs(const uint8_t* bytes, uint8_t row);
