// What the BIOS power-on self test and DOS leave in memory before a program
// starts: the interrupt vectors, the BIOS data area, the ROM's tables, the
// cleared text screen and DOS's list of lists with its device chain.
#include <cstring>

#include "sim/devices/bios_data_area.h"
#include "sim/devices/calendar.h"
#include "sim/devices/keyboard_buffer.h"
#include "sim/firmware/dos_tables.h"
#include "sim/firmware/dosbox_stubs.h"
#include "sim/firmware/services.h"
#include "sim/x86/firmware_entry.h"

namespace sim {

namespace {

constexpr uint32_t kColourVideoBytes = 0x4000;
constexpr uint32_t kMonoVideoBytes = 0x1000;
constexpr uint8_t kPrinterTimeout = 0x14;
// The BIOS leaves channel 0 at count 0 (65536): 18.2 ticks a second.
constexpr uint16_t kBiosTickCount = 0;

// Equipment word bits.
constexpr uint16_t kEquipmentDiskette = 0x0001;
constexpr uint16_t kEquipmentVideoColour80 = 0x0020;
constexpr uint16_t kEquipmentVideoMono = 0x0030;
constexpr uint8_t kEquipmentPrinterShift = 14;

// Configuration table feature byte 1: second 8259, real-time clock and the
// keyboard intercept, as on the AT-class machines.
constexpr uint8_t kFeaturesAtClass = 0x70;

// DOS device header fields.
constexpr uint16_t kDeviceCharacter = 0x8000;
constexpr uint16_t kDeviceNulAttributes = 0x8004;
constexpr uint16_t kDeviceConAttributes = 0x8013;
constexpr uint16_t kDeviceClockAttributes = 0x8008;
constexpr uint16_t kDevicePrnAttributes = 0xA0C0;
constexpr uint16_t kDeviceBlockAttributes = 0x0800;
constexpr uint16_t kDeviceOffsetAttributes = 4;
constexpr uint16_t kDeviceOffsetName = 0x0A;
constexpr uint16_t kEndOfChain = 0xFFFF;

class MemoryWriter {
public:
    explicit MemoryWriter(uint8_t* memory) : memory_(memory) {}
    void byte(uint16_t segment, uint16_t offset, uint8_t value) {
        memory_[Machine::linear_address(segment, offset)] = value;
    }
    void word(uint16_t segment, uint16_t offset, uint16_t value) {
        byte(segment, offset, static_cast<uint8_t>(value & 0xFF));
        byte(segment, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
    }
    void text(uint16_t segment, uint16_t offset, const char* bytes, size_t length) {
        for (size_t i = 0; i < length; ++i)
            byte(segment, static_cast<uint16_t>(offset + i), static_cast<uint8_t>(bytes[i]));
    }

private:
    uint8_t* memory_;
};

// The BIOS service vectors as DOSBox 0.74 sets them, each at its callback
// stub in segment F000h.
void install_dosbox_stubs(Machine& machine, MemoryWriter& rom) {
    for (size_t index = 0; index < dosbox_stub_count(); ++index) {
        const DosboxStub& stub = dosbox_stub_at(index);
        machine.set_vector(stub.interrupt, kRomSegment, stub.offset);
        uint16_t at = stub.offset;
        if (stub.sti) rom.byte(kRomSegment, at++, kStiOpcode);
        rom.byte(kRomSegment, at++, kDosboxCallbackOpcode);
        rom.byte(kRomSegment, at++, kDosboxCallbackModrm);
        rom.word(kRomSegment, at, stub.callback);
        rom.byte(kRomSegment, static_cast<uint16_t>(at + 2), x86::kIretOpcode);
    }
}

void install_vectors(Machine& machine, MemoryWriter& rom) {
    struct Entry {
        uint8_t number;
        uint16_t offset;
    };
    static constexpr Entry kBiosEntries[] = {
        {0x08, kRomTimerIrq},  {0x09, kRomKeyboardIrq}, {0x10, kRomVideo},
        {0x11, kRomEquipment}, {0x12, kRomMemorySize},  {0x13, kRomDisk},
        {0x14, kRomSerial},    {0x15, kRomSystem},      {0x16, kRomKeyboard},
        {0x17, kRomPrinter},   {0x19, kRomBootstrap},   {0x1A, kRomTimeOfDay},
    };
    // Every vector of the BIOS range points at least at a dummy IRET, except
    // the graphics character table (1Fh), which nothing fills in text mode.
    for (uint8_t number = 0x00; number < 0x1F; ++number) {
        machine.set_vector(number, kRomSegment, kRomDummyIret);
    }
    rom.byte(kRomSegment, kRomDummyIret, x86::kIretOpcode);
    for (const Entry& entry : kBiosEntries) {
        machine.set_vector(entry.number, kRomSegment, entry.offset);
        rom.byte(kRomSegment, entry.offset, x86::kIretOpcode);
    }
    if (machine.config().pc.bios == BiosKind::Dosbox) install_dosbox_stubs(machine, rom);
    machine.set_vector(0x1D, kRomSegment, kRomVideoParameters);
    machine.set_vector(0x1E, kRomSegment, kRomDisketteParameters);
    // DOS's vectors 20h-2Fh (terminate, services, idle, network, multiplex).
    for (uint8_t number = 0x20; number <= 0x2F; ++number) {
        const uint16_t offset = static_cast<uint16_t>(kRomDosEntries + (number - 0x20) * 4);
        machine.set_vector(number, kRomSegment, offset);
        rom.byte(kRomSegment, offset, x86::kIretOpcode);
    }
    // DOS takes the divide error over from the BIOS's IRET.
    machine.set_vector(kDivideErrorVector, kRomSegment, kRomDosDivideOverflow);
    rom.byte(kRomSegment, kRomDosDivideOverflow, x86::kIretOpcode);
    // Everything from 30h up, INT 5Ch (NetBIOS) and 69h (DECnet) among them,
    // stays 0000:0000 until software takes it.
}

void install_rom_tables(const PcConfig& pc, MemoryWriter& rom) {
    rom.word(kRomSegment, kRomConfigTable, kConfigTableLength);
    rom.byte(kRomSegment, kRomConfigTable + 2, pc.model_byte);
    rom.byte(kRomSegment, kRomConfigTable + 3, pc.submodel_byte);
    rom.byte(kRomSegment, kRomConfigTable + 4, 0);  // BIOS revision
    rom.byte(kRomSegment, kRomConfigTable + 5, pc.cpu >= CpuClass::I286 ? kFeaturesAtClass : 0);
    rom.byte(kRomSegment, kRomModelByte, pc.model_byte);
    rom.byte(kRomSegment, static_cast<uint16_t>(kRomModelByte + 1), pc.submodel_byte);
}

void install_bios_data(const MachineConfig& config, MemoryWriter& bda, uint8_t* memory) {
    const PcConfig& pc = config.pc;
    const bool mono = pc.video == VideoKind::Mono;
    uint16_t printers = 0;
    for (uint8_t i = 0; i < kBdaLptCount; ++i) {
        const uint16_t base = i < config.lpt.size() ? config.lpt[i].base : 0;
        bda.word(kBdaSegment, static_cast<uint16_t>(kBdaLptBases + 2 * i), base);
        if (base != 0) ++printers;
        bda.byte(kBdaSegment, static_cast<uint16_t>(kBdaPrinterTimeouts + i), kPrinterTimeout);
    }
    if (printers > 3) printers = 3;
    bda.word(kBdaSegment, kBdaEquipment,
             static_cast<uint16_t>(kEquipmentDiskette |
                                   (mono ? kEquipmentVideoMono : kEquipmentVideoColour80) |
                                   (printers << kEquipmentPrinterShift)));
    if (pc.ebda_kb != 0) {
        // The BIOS moved its extended data area to the top of RAM and keeps
        // the segment where LPT4's base would be.
        bda.word(kBdaSegment, kBdaEbdaSegment, ebda_segment(pc));
        bda.byte(ebda_segment(pc), kEbdaSizeKb, static_cast<uint8_t>(pc.ebda_kb));
    }
    bda.word(kBdaSegment, kBdaMemoryKb, reported_memory_kb(pc));

    keyboard_ring_clear(memory);
    bda.byte(kBdaSegment, kBdaKeyboardFlags, 0);
    bda.byte(kBdaSegment, kBdaKeyboardStatus3,
             pc.keyboard == KeyboardKind::Enhanced ? kKeyboardEnhancedBit : 0);

    bda.byte(kBdaSegment, kBdaVideoMode, mono ? kVideoModeMonoText : kVideoModeColourText);
    bda.word(kBdaSegment, kBdaColumns, kTextColumns);
    bda.word(kBdaSegment, kBdaPageSize, kTextPageBytes);
    bda.word(kBdaSegment, kBdaPageOffset, 0);
    bda.byte(kBdaSegment, kBdaActivePage, 0);
    bda.word(kBdaSegment, kBdaCrtcPort, mono ? kCrtcPortMono : kCrtcPortColour);
    bda.word(kBdaSegment, kBdaCursorShape, mono ? kCursorShapeMono : kCursorShapeColour);
    bda.byte(kBdaSegment, kBdaRowsMinusOne, kTextRows - 1);
    bda.word(kBdaSegment, kBdaCharHeight, mono ? kCharHeightMono : kCharHeightColour);

    const uint32_t ticks = ticks_for_time_of_day(pc.power_on_time);
    bda.word(kBdaSegment, kBdaTickCount, static_cast<uint16_t>(ticks & 0xFFFF));
    bda.word(kBdaSegment, kBdaTickCount + 2, static_cast<uint16_t>(ticks >> 16));
    bda.byte(kBdaSegment, kBdaMidnightFlag, 0);
}

void clear_screen(const PcConfig& pc, MemoryWriter& video) {
    const bool mono = pc.video == VideoKind::Mono;
    const uint16_t segment = mono ? kVideoSegmentMono : kVideoSegmentColour;
    const uint32_t bytes = mono ? kMonoVideoBytes : kColourVideoBytes;
    for (uint32_t offset = 0; offset < bytes; offset += kCellBytes) {
        video.word(segment, static_cast<uint16_t>(offset), kBlankCell);
    }
}

// One device header: next pointer, attributes, strategy and interrupt entry
// points (the IRET of the DOS entries serves for both), 8-byte name.
void write_device(MemoryWriter& dos, uint16_t offset, uint16_t next, uint16_t attributes,
                  const char* name) {
    dos.word(kDosSegment, offset, next);
    dos.word(kDosSegment, static_cast<uint16_t>(offset + 2),
             next == kEndOfChain ? kEndOfChain : kDosSegment);
    dos.word(kDosSegment, static_cast<uint16_t>(offset + kDeviceOffsetAttributes), attributes);
    dos.word(kDosSegment, static_cast<uint16_t>(offset + 6), 0);
    dos.word(kDosSegment, static_cast<uint16_t>(offset + 8), 0);
    char padded[8];
    std::memset(padded, ' ', sizeof padded);
    const size_t length = std::strlen(name);
    std::memcpy(padded, name, length < sizeof padded ? length : sizeof padded);
    if ((attributes & kDeviceCharacter) == 0) {
        // A block device holds its unit count where a character device has its name.
        std::memset(padded, 0, sizeof padded);
        padded[0] = 1;
    }
    dos.text(kDosSegment, static_cast<uint16_t>(offset + kDeviceOffsetName), padded, sizeof padded);
}

void install_dos_structures(Machine& machine, MemoryWriter& dos) {
    struct Device {
        const char* name;
        uint16_t attributes;
    };
    static constexpr Device kDevices[] = {
        {"CON", kDeviceConAttributes},  {"AUX", kDeviceCharacter},
        {"PRN", kDevicePrnAttributes},  {"CLOCK$", kDeviceClockAttributes},
        {"", kDeviceBlockAttributes},   {"COM1", kDeviceCharacter},
        {"LPT1", kDevicePrnAttributes}, {"LPT2", kDevicePrnAttributes},
        {"LPT3", kDevicePrnAttributes}, {"COM2", kDeviceCharacter},
        {"COM3", kDeviceCharacter},     {"COM4", kDeviceCharacter},
    };
    constexpr size_t kCount = sizeof(kDevices) / sizeof(kDevices[0]);
    const FarPointer nul = nul_device_header(machine.config());
    write_device(dos, nul.offset, kDosDeviceChain, kDeviceNulAttributes, "NUL");
    for (size_t i = 0; i < kCount; ++i) {
        const uint16_t offset = static_cast<uint16_t>(kDosDeviceChain + i * kDeviceHeaderBytes);
        const uint16_t next =
            i + 1 < kCount ? static_cast<uint16_t>(offset + kDeviceHeaderBytes) : kEndOfChain;
        write_device(dos, offset, next, kDevices[i].attributes, kDevices[i].name);
    }
}

}  // namespace

void program_timers(Pit8254& pit) {
    // Channel 0 for the 18.2 Hz tick; channel 1 requests a DRAM refresh every
    // 18 clocks; channel 2 is left for the speaker.
    pit.program(kTimerChannel, kSquareWaveMode, kBiosTickCount);
    pit.program(kRefreshChannel, kRateGeneratorMode, static_cast<uint16_t>(kRefreshPeriodPitTicks));
}

void power_on_memory(Machine& machine) {
    machine.clear_memory();
    uint8_t* memory = machine.memory();
    MemoryWriter writer(memory);
    install_vectors(machine, writer);
    install_rom_tables(machine.config().pc, writer);
    install_bios_data(machine.config(), writer, memory);
    clear_screen(machine.config().pc, writer);
    const uint16_t shape =
        machine.config().pc.video == VideoKind::Mono ? kCursorShapeMono : kCursorShapeColour;
    machine.crtc().set_crtc_register(kCrtcCursorStart, static_cast<uint8_t>(shape >> 8));
    machine.crtc().set_crtc_register(kCrtcCursorEnd, static_cast<uint8_t>(shape & 0xFF));
    install_dos_structures(machine, writer);
    set_start_video_mode(machine);
}

}  // namespace sim
