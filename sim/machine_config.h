// The description of a simulated PC: what the machine file or a built-in
// preset says. Plain data; every field has the value of the `default` preset.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

// Pentium: what the identification takes for a 486 (the alignment flag
// sticks), with the Pentium's own clock counts.
enum class CpuClass : uint8_t { I8088, I80188, I286, I386, I486, Pentium };
enum class VideoKind : uint8_t { Colour, Mono };
enum class KeyboardKind : uint8_t { Enhanced, Standard };
enum class Ps2PortMode : uint8_t { Compatible, Extended };
enum class EepromContents : uint8_t { Valid, Blank, Corrupt, Zero, Image };
// Whose BIOS services the machine has: the IBM PC/AT's, or DOSBox's, whose
// vectors point at the emulator's callback stubs and whose INT 17h ends the
// emulator on a function it does not know.
enum class BiosKind : uint8_t { Ibm, Dosbox };

struct CalendarTime {
    uint16_t year = 1993;
    uint8_t month = 12;
    uint8_t day = 21;
    uint8_t hour = 10;
    uint8_t minute = 0;
    uint8_t second = 0;
};

struct PcConfig {
    uint8_t model_byte = 0xFC;  // PC/AT
    uint8_t submodel_byte = 0x01;
    bool model_table_supported = true;  // INT 15h AH=C0h answers
    CpuClass cpu = CpuClass::I386;
    uint16_t mhz = 33;
    uint8_t dos_major = 6;
    uint8_t dos_minor = 22;
    // The RAM below 640 KB. An extended BIOS data area of ebda_kb takes the
    // top of it (40:0Eh holds its segment); a boot-time program (a disk
    // manager, a boot-sector virus) may have taken boot_program_kb more below
    // that, lowering 40:13h while the EBDA stays put. INT 12h reports what is
    // left: memory_kb - ebda_kb - boot_program_kb.
    uint16_t memory_kb = 640;
    uint16_t ebda_kb = 0;  // 0: no EBDA, 40:0Eh is LPT4's word
    uint16_t boot_program_kb = 0;
    VideoKind video = VideoKind::Colour;
    KeyboardKind keyboard = KeyboardKind::Enhanced;
    CalendarTime power_on_time{};
    Ps2PortMode ps2_port_mode = Ps2PortMode::Compatible;
    bool printer_extension = false;  // INT 17h AH=E2h answers AH=FFh
    BiosKind bios = BiosKind::Ibm;
    // The display mode DOS left when the program starts. A colour display
    // can be in any mode of the VGA BIOS (0-6, 0Dh-13h); a mono display is
    // always in mode 7 and ignores these. `text_rows` (25, 28 or 50, the
    // 16, 14 and 8 line ROM fonts on 400 scan lines) applies to the text
    // modes 0-3.
    uint8_t video_mode = 3;
    uint8_t text_rows = 25;
    uint32_t bus_access_ps = 1000000;     // one ISA I/O bus cycle, about 1 us
    uint32_t program_heap_bytes = 60000;  // what the program's allocations may take
    // The exact processor clock for machines whose MHz are not whole (the
    // PC/XT's 4.77 MHz is 4770); 0 means mhz x 1000. Read it through
    // cpu_clock_khz().
    uint32_t khz = 0;
    // Finer still, for clocks whose kHz are not whole (a slow clock tuned so
    // that the speed run's 16-bit count wraps exactly); 0 means khz x 1000.
    uint32_t hz = 0;
    // A bench for processor tests rather than a PC: the whole 1 MB is RAM
    // (a PC has its BIOS ROM at F0000h-FFFFFh), and the processor's guards
    // against a program running into the vector table or past the RAM, or
    // calling through an empty vector, are off, so that every address and
    // every vector is the test's.
    bool processor_bench = false;
    // An 8086 or 80186 (a 16-bit data bus) rather than the 8088 or 80188 of
    // the class (a byte-wide one): a word takes one bus cycle, or two at an
    // odd address, where the 8088 always takes two. The 286 and later
    // ignore it.
    bool sixteen_bit_bus = false;
};

// What INT 12h reports: the conventional memory below the EBDA and below
// what a boot-time program took.
inline uint16_t reported_memory_kb(const PcConfig& pc) {
    return static_cast<uint16_t>(pc.memory_kb - pc.ebda_kb - pc.boot_program_kb);
}
constexpr uint16_t kParagraphsPerKb = 64;

// The EBDA's segment, at the top of the RAM below 640 KB; 0 without one.
inline uint16_t ebda_segment(const PcConfig& pc) {
    return pc.ebda_kb == 0 ? 0
                           : static_cast<uint16_t>((pc.memory_kb - pc.ebda_kb) * kParagraphsPerKb);
}

// The processor clock in Hz: `hz` when given, else `khz` x 1000, else `mhz`
// x 1 000 000.
inline uint32_t cpu_clock_hz(const PcConfig& pc) {
    if (pc.hz != 0) return pc.hz;
    return pc.khz != 0 ? pc.khz * 1000u : static_cast<uint32_t>(pc.mhz) * 1000000u;
}
// The processor clock in whole kHz, rounded.
inline uint32_t cpu_clock_khz(const PcConfig& pc) {
    return (cpu_clock_hz(pc) + 500u) / 1000u;
}

struct LptConfig {
    uint16_t base = 0x378;  // 0 leaves a hole in the BIOS table
    uint8_t input_mask = 0x20;
    uint8_t input_value = 0x20;
    bool open_collector = false;
    bool reads_back = true;
    bool printer = false;
    // What the data latch holds when the program starts: the BIOS's printer
    // initialisation leaves 00h; an earlier program may have left anything.
    uint8_t power_on_data = 0x00;
    // false: the BIOS table lists `base`, but no port answers there (a card
    // pulled or reconfigured since the BIOS counted it): every register of
    // the address reads the floating bus.
    bool present = true;
};

enum class AdaptorFault : uint8_t {
    RamFail,
    NoRdc,
    NoTransmit,
    NoReceive,
    FifoMismatch,
    EepromDead,
    EepromSlow,
    TransmitFailsFirst,  // the first `transmit_failures` transmissions abort
    TxeWithoutPtx,       // every transmission ends in TXE, never PTX
    MpaInsteadOfPrx,     // a looped frame is counted as missed, not received
    CarrierSenseWrong,   // TSR's carrier-sense-lost bit inverted in loopback
    // Faults of the serial network interface alone: the loopback inside the
    // controller passes, the one through the SNI fails.
    SniNoRdc,       // while TCR selects the SNI loopback, remote DMA never ends
    SniNoTransmit,  // the SNI gives no transmit clock: its transmission never ends
    SniNoReceive,   // the SNI's decoder returns nothing: the frame never comes back
    SniDataError,   // the SNI's decoder changes the payload's bits on the way back
};

// When a scheduled plug or unplug of the adaptor happens: after this many
// calls from its port (writes of data and control, reads of status and data
// lines, counted from power-on), or at this virtual time in microseconds.
enum class PlugTrigger : uint8_t { PortAccesses, VirtualTimeUs };

struct AdaptorPlugEvent {
    PlugTrigger trigger = PlugTrigger::VirtualTimeUs;
    uint64_t at = 0;
    bool plugged = false;  // false = the cable is pulled, true = put back
};

struct AdaptorConfig {
    bool present = true;
    uint8_t lpt = 1;   // which lpt entry (1-based) it is plugged into
    uint8_t link = 1;  // 1 = Type I, 2 = Type II
    uint8_t ram_kb = 32;
    EepromContents eeprom = EepromContents::Valid;
    std::array<uint16_t, 64> eeprom_image{};  // used when eeprom == Image
    uint32_t serial = 115203;
    CalendarTime manufactured{1993, 12, 21, 0, 0, 0};
    std::vector<AdaptorFault> faults;
    // Fault parameters (used only when the fault is listed).
    uint16_t ram_fail_address = 0x2000;       // RamFail: the cell with the stuck bit
    uint8_t ram_fail_bit = 0;                 // RamFail: which bit, 0-7
    bool ram_fail_stuck_high = false;         // RamFail: stuck at 1 rather than 0
    uint8_t transmit_failures = 2;            // TransmitFailsFirst: how many abort
    bool eeprom_dead_do_high = true;          // EepromDead: level DO is stuck at
    uint32_t eeprom_slow_cycle_us = 1000000;  // EepromSlow: programming cycle
    // Controller variant whose STA bit survives a stop command, so CR reads
    // 23h after 21h is written to a started controller.
    bool stop_keeps_start = false;
    // Cable pulled and put back at chosen moments, in time order.
    std::vector<AdaptorPlugEvent> plug_events;
};

// Vectors 60h and up are left to user software; the pieces that hook a
// vector of their own take one of these.
constexpr uint8_t kFirstUserVector = 0x60;

struct NetworkConfig {
    bool netbios = false;
    bool ipx = false;
    bool odi_lsl = false;
    bool ndis = false;
    bool adaptor_driver = false;
    bool packet_driver = false;
    bool netware_shell = false;
    bool banyan_vines = false;
    bool decnet = false;
    bool lantastic = false;
    bool lan_manager = false;
    // Where the software answers, where it may answer in more than one place.
    uint8_t lsl_multiplex = 0xC0;         // the LSL's INT 2Fh multiplex number
    uint8_t packet_driver_vector = 0x60;  // the vector the packet driver hooks
    uint8_t banyan_vector = 0x61;         // the vector with "BANV" before its handler
    bool banyan_multiplex = true;         // VINES also answers INT 2Fh AX=D701h
    bool netware_multiplex = true;        // the shell also answers INT 2Fh AX=7AFEh
    bool netware_station_number = true;   // the shell also answers INT 21h AH=DCh
    // What NetBIOS puts in the NCB's return code for a command it does not
    // know: 03h (invalid command) as the standard has it.
    uint8_t netbios_return_code = 0x03;
    // An MS-NET redirector of neither kind the system names (the IBM PC LAN
    // Program): it answers INT 2Fh AX=B800h and INT 2Ah AH=00h, and refuses
    // LANtastic's and LAN Manager's calls.
    bool redirector = false;
    // Resident programs that are no network software (0 = none): one whose
    // INT 2Fh installation check on this multiplex number answers AL = FFh
    // and returns nothing else, and one whose handler on this vector returns
    // every call as it came (an IRET).
    uint8_t other_multiplex = 0;
    uint8_t other_vector = 0;
    // Device chain order: TVK4200$ ahead of PROTMAN$ (default: behind it).
    bool adaptor_driver_before_protman = false;
    bool adaptor_driver_block = false;  // TVK4200$'s header has attribute bit 15 clear
};

struct MachineConfig {
    std::string name = "default";
    PcConfig pc{};
    // One port, LPT1, as the default machine has (built by count: GCC 12 at
    // -O3 warns falsely about an initializer-list copy here).
    std::vector<LptConfig> lpt = std::vector<LptConfig>(1);
    AdaptorConfig adaptor{};
    NetworkConfig network{};
};

}  // namespace sim
