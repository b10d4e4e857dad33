// The interrupts, functions and answers of the installation checks that
// network software provides, as the software itself defines them.
#pragma once

#include <cstdint>

namespace sim {

constexpr uint8_t kIntDos = 0x21;
constexpr uint8_t kIntNetwork = 0x2A;    // MS-NET compatible network services
constexpr uint8_t kIntMultiplex = 0x2F;  // DOS multiplex
constexpr uint8_t kIntNetbios = 0x5C;
constexpr uint8_t kIntDecnet = 0x69;

// INT 2Fh multiplex numbers (AH) and functions (AL).
constexpr uint8_t kMultiplexIpx = 0x7A;         // IPX and the NetWare shell
constexpr uint8_t kMultiplexRedirector = 0xB8;  // network redirector
constexpr uint8_t kMultiplexBanyan = 0xD7;
constexpr uint8_t kMultiplexInstallationCheck = 0x00;
constexpr uint8_t kMultiplexNetwareShell = 0xFE;  // AL with AH = 7Ah
constexpr uint8_t kMultiplexBanyanCheck = 0x01;   // AL with AH = D7h
constexpr uint8_t kMultiplexInstalled = 0xFF;

// INT 21h functions (AH) and AH=5Fh subfunctions (AL).
constexpr uint8_t kDosStationNumber = 0xDC;  // NetWare: connection and station number
constexpr uint8_t kDosNetworkRedirect = 0x5F;
constexpr uint8_t kDosLantasticFlags = 0x9A;  // LANtastic: message processing flags
constexpr uint8_t kDosLanManagerInfo = 0x44;  // LAN Manager: workstation information
constexpr uint16_t kDosErrorInvalidFunction = 0x0001;

// INT 2Ah AH=00h: installation check, AH non-zero when a network is present.
constexpr uint8_t kNetworkInstallationCheck = 0x00;
constexpr uint8_t kNetworkInstalled = 0xFF;

// INT 69h AX=0100h: DECnet installation check, AL = FFh when present.
constexpr uint16_t kDecnetInstallationCheck = 0x0100;
constexpr uint8_t kDecnetInstalled = 0xFF;

// Packet driver functions (AH): driver_info, and the error a driver gives
// for a function it does not have (carry set, DH = BAD_COMMAND).
constexpr uint8_t kPacketDriverInfo = 0x01;
constexpr uint8_t kPacketBadCommand = 0x0B;

// VINES on its interrupt, AH=01h: check service AL; AX = 0000h installed,
// 0002h invalid service ID, 0003h invalid function.
constexpr uint8_t kBanyanCheckService = 0x01;
constexpr uint8_t kBanyanCommunications = 0x01;
constexpr uint16_t kBanyanInstalled = 0x0000;
constexpr uint16_t kBanyanInvalidId = 0x0002;
constexpr uint16_t kBanyanInvalidFunction = 0x0003;

// NetBIOS network control block.
constexpr uint16_t kNcbCommand = 0x00;
constexpr uint16_t kNcbReturnCode = 0x01;
constexpr uint8_t kNcbInvalidCommand = 0x03;

// DOS device driver header.
constexpr uint16_t kDeviceNext = 0x00;  // far pointer: offset word, segment word
constexpr uint16_t kDeviceAttributes = 0x04;
constexpr uint16_t kDeviceStrategy = 0x06;
constexpr uint16_t kDeviceInterrupt = 0x08;
constexpr uint16_t kDeviceName = 0x0A;
constexpr uint16_t kDeviceHeaderLength = 0x12;
constexpr uint16_t kDeviceCharacter = 0x8000;  // attribute bit 15
constexpr uint16_t kDeviceIoctl = 0x4000;      // attribute bit 14

}  // namespace sim
