// DP8390-family register numbers and bits. CR sits at offset 00h in every
// page; the other fifteen offsets change meaning with the page (CR PS1/PS0)
// and with the direction of the access.
#pragma once

#include <cstdint>

namespace sim {

constexpr uint8_t kRegisterCount = 16;

// Offset 00h, every page.
constexpr uint8_t kRegCr = 0x00;

// Page 0, written.
constexpr uint8_t kRegPstart = 0x01;  // receive ring start page
constexpr uint8_t kRegPstop = 0x02;   // receive ring stop page
constexpr uint8_t kRegBnry = 0x03;    // boundary pointer (read and write)
constexpr uint8_t kRegTpsr = 0x04;    // transmit page start
constexpr uint8_t kRegTbcr0 = 0x05;   // transmit byte count, low
constexpr uint8_t kRegTbcr1 = 0x06;   // transmit byte count, high
constexpr uint8_t kRegIsr = 0x07;     // interrupt status (read and write)
constexpr uint8_t kRegRsar0 = 0x08;   // remote start address, low
constexpr uint8_t kRegRsar1 = 0x09;   // remote start address, high
constexpr uint8_t kRegRbcr0 = 0x0A;   // remote byte count, low
constexpr uint8_t kRegRbcr1 = 0x0B;   // remote byte count, high
constexpr uint8_t kRegRcr = 0x0C;     // receive configuration
constexpr uint8_t kRegTcr = 0x0D;     // transmit configuration
constexpr uint8_t kRegDcr = 0x0E;     // data configuration
constexpr uint8_t kRegImr = 0x0F;     // interrupt mask

// Page 0, read.
constexpr uint8_t kRegClda0 = 0x01;  // current local DMA address, low
constexpr uint8_t kRegClda1 = 0x02;  // current local DMA address, high
constexpr uint8_t kRegTsr = 0x04;    // transmit status
constexpr uint8_t kRegNcr = 0x05;    // collisions of the last transmission
constexpr uint8_t kRegFifo = 0x06;   // FIFO read-back, meaningful after a loopback
constexpr uint8_t kRegCrda0 = 0x08;  // current remote DMA address, low
constexpr uint8_t kRegCrda1 = 0x09;  // current remote DMA address, high
constexpr uint8_t kRegRsr = 0x0C;    // receive status
constexpr uint8_t kRegCntr0 = 0x0D;  // frame alignment error tally
constexpr uint8_t kRegCntr1 = 0x0E;  // CRC error tally
constexpr uint8_t kRegCntr2 = 0x0F;  // missed packet tally

// Page 1, read and write.
constexpr uint8_t kRegPar0 = 0x01;  // physical address, PAR0..PAR5 at 01h..06h
constexpr uint8_t kRegCurr = 0x07;  // current receive page
constexpr uint8_t kRegMar0 = 0x08;  // multicast hash, MAR0..MAR7 at 08h..0Fh
constexpr uint8_t kStationAddressLength = 6;
constexpr uint8_t kMulticastHashLength = 8;

// Page 2, read only: the page 0 set-up registers read back.
constexpr uint8_t kRegRnpp = 0x03;  // remote next packet pointer
constexpr uint8_t kRegLnpp = 0x05;  // local next packet pointer
constexpr uint8_t kRegAcu = 0x06;   // address counter, upper
constexpr uint8_t kRegAcl = 0x07;   // address counter, lower

// CR bits.
constexpr uint8_t kCrStp = 0x01;       // stop: software reset, offline
constexpr uint8_t kCrSta = 0x02;       // start: activate after a stop
constexpr uint8_t kCrTxp = 0x04;       // transmit packet; reads 1 until done
constexpr uint8_t kCrRdMask = 0x38;    // RD2..RD0: remote DMA command
constexpr uint8_t kCrRdRead = 0x08;    // 001: remote read
constexpr uint8_t kCrRdWrite = 0x10;   // 010: remote write
constexpr uint8_t kCrRdSend = 0x18;    // 011: send packet
constexpr uint8_t kCrRdAbort = 0x20;   // 1xx: abort or complete remote DMA
constexpr uint8_t kCrPageMask = 0xC0;  // PS1/PS0
constexpr uint8_t kCrPageShift = 6;

// ISR and IMR bits.
constexpr uint8_t kIsrPrx = 0x01;  // packet received
constexpr uint8_t kIsrPtx = 0x02;  // packet transmitted
constexpr uint8_t kIsrRxe = 0x04;  // receive error
constexpr uint8_t kIsrTxe = 0x08;  // transmit error
constexpr uint8_t kIsrOvw = 0x10;  // receive ring overwrite warning
constexpr uint8_t kIsrCnt = 0x20;  // tally counter overflow
constexpr uint8_t kIsrRdc = 0x40;  // remote DMA complete
constexpr uint8_t kIsrRst = 0x80;  // reset state; not cleared by writing 1

// TCR bits.
constexpr uint8_t kTcrCrcInhibit = 0x01;
constexpr uint8_t kTcrLoopbackMask = 0x06;      // LB1/LB0
constexpr uint8_t kTcrLoopbackNone = 0x00;      // normal operation
constexpr uint8_t kTcrLoopbackInternal = 0x02;  // inside the controller
constexpr uint8_t kTcrLoopbackSni = 0x04;       // through the serial network interface
constexpr uint8_t kTcrLoopbackExternal = 0x06;  // through the cable side
constexpr uint8_t kTcrAutoTransmitDisable = 0x08;
constexpr uint8_t kTcrCollisionOffset = 0x10;

// TSR bits.
constexpr uint8_t kTsrPtx = 0x01;       // packet transmitted
constexpr uint8_t kTsrReserved = 0x02;  // reads 1 on this board's part
constexpr uint8_t kTsrCol = 0x04;       // transmit collided
constexpr uint8_t kTsrAbt = 0x08;       // aborted, excessive collisions
constexpr uint8_t kTsrCrs = 0x10;       // carrier sense lost
constexpr uint8_t kTsrFu = 0x20;        // FIFO underrun
constexpr uint8_t kTsrCdh = 0x40;       // CD heartbeat missing
constexpr uint8_t kTsrOwc = 0x80;       // out-of-window collision

// RSR bits.
constexpr uint8_t kRsrPrx = 0x01;  // packet received intact
constexpr uint8_t kRsrCrc = 0x02;  // CRC error
constexpr uint8_t kRsrFae = 0x04;  // frame alignment error
constexpr uint8_t kRsrFo = 0x08;   // FIFO overrun
constexpr uint8_t kRsrMpa = 0x10;  // missed packet
constexpr uint8_t kRsrPhy = 0x20;  // multicast or broadcast destination
constexpr uint8_t kRsrDis = 0x40;  // receiver disabled (monitor mode)
constexpr uint8_t kRsrDfr = 0x80;  // deferring

// RCR bits.
constexpr uint8_t kRcrSep = 0x01;  // save error packets
constexpr uint8_t kRcrAr = 0x02;   // accept runts
constexpr uint8_t kRcrAb = 0x04;   // accept broadcast
constexpr uint8_t kRcrAm = 0x08;   // accept multicast (through MAR)
constexpr uint8_t kRcrPro = 0x10;  // promiscuous physical
constexpr uint8_t kRcrMon = 0x20;  // monitor: check, do not buffer

// DCR bits.
constexpr uint8_t kDcrWts = 0x01;  // word transfer select
constexpr uint8_t kDcrBos = 0x02;  // byte order select
constexpr uint8_t kDcrLas = 0x04;  // long address select
constexpr uint8_t kDcrLs = 0x08;   // loopback select (0 = loopback allowed)
constexpr uint8_t kDcrAr = 0x10;   // auto-initialise remote
constexpr uint8_t kDcrFt0 = 0x20;  // FIFO threshold
constexpr uint8_t kDcrFt1 = 0x40;

// State after the RESET pin (and at power-on).
constexpr uint8_t kCrAfterReset = kCrRdAbort | kCrStp;  // 21h
constexpr uint8_t kIsrAfterReset = kIsrRst;             // 80h
constexpr uint8_t kDcrAfterReset = kDcrLas;             // 04h
constexpr uint8_t kImrAfterReset = 0x00;
constexpr uint8_t kTcrAfterReset = 0x00;

// Pages of 256 bytes: the page registers hold bits 15-8 of a buffer address.
constexpr uint16_t kPageShift = 8;

}  // namespace sim
