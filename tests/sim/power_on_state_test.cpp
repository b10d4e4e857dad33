// The memory a program finds at start: vectors, BIOS data area, ROM tables.
#include <gtest/gtest.h>

#include <cstring>

#include "sim/devices/bios_data_area.h"
#include "sim/firmware/bios_keyboard.h"
#include "sim/firmware/dos_tables.h"
#include "sim/firmware/firmware.h"
#include "sim/machine.h"

namespace {

using sim::Machine;
using sim::MachineConfig;

// Builds machines from configurations, runs install_firmware on them and checks the memory it
// leaves: BIOS data area fields, the blank screen, vectors, ROM entries and the DOS device chain.
// A test fills in its MachineConfig before it constructs the Machine, because the firmware is
// handed only the machine, and then reads bytes straight from memory(). Words are put together low
// byte first with offsets counted from 0x400, and far pointers go through linear() to become
// indexes into memory(). No machine is shared between tests.
uint16_t bda_word(const Machine& m, uint16_t offset) {
    const uint8_t* bda = m.memory() + 0x400;
    return static_cast<uint16_t>(bda[offset] | (bda[offset + 1] << 8));
}

uint32_t linear(uint16_t segment, uint16_t offset) {
    return Machine::linear_address(segment, offset);
}

TEST(PowerOnState, ColourMachineFillsTheVideoFieldsOfTheBiosDataArea) {
    Machine m{MachineConfig{}};
    sim::install_firmware(m);
    const uint8_t* bda = m.memory() + 0x400;
    EXPECT_EQ(bda[0x49], 3);
    EXPECT_EQ(bda_word(m, 0x4A), 80);
    // The page size is rounded up from what the screen needs: 80 x 25 x 2 is 4000 bytes, and
    // 0x1000 is 4096.
    EXPECT_EQ(bda_word(m, 0x4C), 0x1000);
    EXPECT_EQ(bda_word(m, 0x4E), 0);
    EXPECT_EQ(bda[0x62], 0);
    EXPECT_EQ(bda_word(m, 0x63), 0x3D4);
    // Bit 4 of 40:96h marks an enhanced keyboard; the mono test below configures a standard one
    // and expects the bit clear.
    EXPECT_EQ(bda[0x96] & 0x10, 0x10);
    // The screen is blank: spaces in light gray on black at B800h.
    EXPECT_EQ(m.memory()[0xB8000], ' ');
    EXPECT_EQ(m.memory()[0xB8001], 0x07);
}

// Power-on leaves memory as on a machine nothing has written, whichever way
// a write reached it before (each way on a machine of its own, since the
// machine clears only memory that something may have written).
TEST(PowerOnState, ClearsWhatWasWrittenBeforeItRan) {
    Machine fresh{MachineConfig{}};
    // The reference image: nothing wrote to this machine before its power-on.
    sim::install_firmware(fresh);
    using Write = void (*)(Machine&);
    // The lambdas capture nothing, so each converts to the plain function pointer Write. The
    // addresses lie far apart: EFFF:000E is 0xEFFFE, the last word below segment F000h, and
    // 0x9FFFF is the last byte below 640 KB.
    const struct {
        const char* way;
        Write write;
    } kWrites[] = {
        {"write_byte", [](Machine& m) { m.write_byte(0x2000, 0x0010, 0x5A); }},
        {"write_word", [](Machine& m) { m.write_word(0xEFFF, 0x000E, 0xA55A); }},
        {"memory()", [](Machine& m) { m.memory()[0x9FFFF] = 0x77; }},
        {"type_key",
         [](Machine& m) {
             sim::type_key(m, sim::KeyStroke{0x1E, 'a'});
         }},
        {"set_vector", [](Machine& m) { m.set_vector(0x60, 0x1234, 0x5678); }},
    };
    for (const auto& write : kWrites) {
        Machine used{MachineConfig{}};
        write.write(used);
        sim::install_firmware(used);
        // Compares the whole memory, so a leftover byte fails the test wherever it lies, and the
        // name in way tells which path left it.
        EXPECT_EQ(std::memcmp(fresh.memory(), used.memory(), sim::kMemoryBytes), 0) << write.way;
    }
    // Run twice, power-on gives the same memory as once.
    sim::install_firmware(fresh);
    // By now fresh has been through power-on twice, so a new machine with a single run is needed
    // to compare it with.
    Machine once{MachineConfig{}};
    sim::install_firmware(once);
    EXPECT_EQ(std::memcmp(fresh.memory(), once.memory(), sim::kMemoryBytes), 0);
}

TEST(PowerOnState, MonoMachineWithStandardKeyboard) {
    MachineConfig config;
    config.pc.video = sim::VideoKind::Mono;
    config.pc.keyboard = sim::KeyboardKind::Standard;
    Machine m{config};
    sim::install_firmware(m);
    const uint8_t* bda = m.memory() + 0x400;
    EXPECT_EQ(bda[0x49], 7);
    EXPECT_EQ(bda_word(m, 0x63), 0x3B4);
    EXPECT_EQ(bda[0x96] & 0x10, 0);
    EXPECT_EQ(m.memory()[0xB0001], 0x07);
}

TEST(PowerOnState, LptWordsFollowTheConfigurationInOrderWithHoles) {
    MachineConfig config;
    // Drops the ports of the default configuration, so that the list holds just the three added
    // below. A base of 0 is a hole that keeps its place: 0x278 stays in the third word and does
    // not move up to the second.
    config.lpt.clear();
    for (uint16_t base : {0x3BC, 0, 0x278}) {
        sim::LptConfig lpt;
        lpt.base = base;
        config.lpt.push_back(lpt);
    }
    Machine m{config};
    sim::install_firmware(m);
    EXPECT_EQ(bda_word(m, 0x08), 0x3BC);
    EXPECT_EQ(bda_word(m, 0x0A), 0);
    EXPECT_EQ(bda_word(m, 0x0C), 0x278);
    EXPECT_EQ(bda_word(m, 0x0E), 0);
    // Two printers in the equipment word.
    EXPECT_EQ(bda_word(m, 0x10) >> 14, 2);
}

// An extended BIOS data area at the top of the RAM below 640 KB: its segment
// in 40:0Eh, its size in KB in its first byte, and INT 12h's word 40:13h
// below it, and further below when a boot-time program took memory.
TEST(PowerOnState, ExtendedBiosDataAreaAndTheMemoryBelowIt) {
    struct Case {
        uint16_t memory_kb, ebda_kb, boot_program_kb;
        uint16_t segment_word, reported_kb;
    };
    // A segment counts 16-byte paragraphs, 64 to the KB. With 512 KB of RAM and a 4 KB area the
    // segment is (512 - 4) x 64 = 0x7F00, and a boot program of 16 KB leaves 512 - 4 - 16 = 492 KB
    // to report. The boot program lowers only the reported size, not the segment.
    const Case cases[] = {
        {640, 0, 0, 0x0000, 640},  {640, 1, 0, 0x9FC0, 639}, {640, 1, 1, 0x9FC0, 638},
        {512, 4, 16, 0x7F00, 492}, {640, 0, 2, 0x0000, 638},
    };
    for (const Case& c : cases) {
        MachineConfig config;
        config.pc.memory_kb = c.memory_kb;
        config.pc.ebda_kb = c.ebda_kb;
        config.pc.boot_program_kb = c.boot_program_kb;
        Machine m{config};
        sim::install_firmware(m);
        EXPECT_EQ(bda_word(m, 0x0E), c.segment_word) << c.ebda_kb << " " << c.boot_program_kb;
        EXPECT_EQ(bda_word(m, 0x13), c.reported_kb) << c.ebda_kb << " " << c.boot_program_kb;
        // Without an extended area the segment word is 0, and reading there would look at the
        // interrupt vectors instead of a size byte.
        if (c.ebda_kb != 0) {
            EXPECT_EQ(m.memory()[linear(c.segment_word, 0)], c.ebda_kb);
        }
    }
}

TEST(PowerOnState, KeyboardRingIsEmptyAndStandard) {
    Machine m{MachineConfig{}};
    sim::install_firmware(m);
    // Head and tail are equal, which is how the ring says it is empty. Its bounds at 40:80h and
    // 40:82h span 0x3E - 0x1E = 32 bytes, or 16 two-byte keys.
    EXPECT_EQ(bda_word(m, 0x1A), 0x1E);
    EXPECT_EQ(bda_word(m, 0x1C), 0x1E);
    EXPECT_EQ(bda_word(m, 0x80), 0x1E);
    EXPECT_EQ(bda_word(m, 0x82), 0x3E);
    EXPECT_TRUE(sim::keyboard_buffer_empty(m));
}

struct TickCase {
    uint8_t hour, minute, second;
    uint32_t ticks;
};

class PowerOnTickCount : public ::testing::TestWithParam<TickCase> {};

TEST_P(PowerOnTickCount, StartsFromTheTimeOfDay) {
    MachineConfig config;
    config.pc.power_on_time.hour = GetParam().hour;
    config.pc.power_on_time.minute = GetParam().minute;
    config.pc.power_on_time.second = GetParam().second;
    Machine m{config};
    sim::install_firmware(m);
    // For 10:00:00 that is 36000 seconds, and 36000 x 1193182 / 65536 = 655434.4, cut to 655434.
    EXPECT_EQ(m.tick_count(), GetParam().ticks);
    // The midnight flag at 40:70h stays clear, even for a start one second before midnight.
    EXPECT_EQ(m.memory()[0x470], 0);
}

// 1193182 / 65536 = 18.2065 ticks a second, whole ticks only.
INSTANTIATE_TEST_SUITE_P(TimesOfDay, PowerOnTickCount,
                         ::testing::Values(TickCase{0, 0, 0, 0}, TickCase{0, 0, 1, 18},
                                           TickCase{10, 0, 0, 655434}, TickCase{12, 0, 0, 786521},
                                           TickCase{23, 59, 59, 1573024}));

TEST(PowerOnState, ServiceVectorsPointIntoTheRomAndNetworkVectorsAreEmpty) {
    Machine m{MachineConfig{}};
    sim::install_firmware(m);
    for (uint8_t n : {0x10, 0x12, 0x15, 0x16, 0x17, 0x21, 0x2A, 0x2F}) {
        const sim::FarPointer v = m.vector(n);
        // The cast matters in the message: a uint8_t would be streamed as a character, not as a
        // number.
        EXPECT_EQ(v.segment, 0xF000) << "INT " << int(n);
        // The processor's entry into the firmware: FE F8, the number, IRET.
        const uint8_t* entry = m.memory() + linear(v.segment, v.offset);
        EXPECT_EQ(entry[0], 0xFE) << "INT " << int(n);
        EXPECT_EQ(entry[1], 0xF8) << "INT " << int(n);
        EXPECT_EQ(entry[2], n) << "INT " << int(n);
        EXPECT_EQ(entry[3], 0xCF) << "INT " << int(n) << " entry ends in an IRET";
    }
    // The services test for faults relies on vector 69h being empty like this.
    for (uint8_t n : {0x5C, 0x69, 0x60, 0x80}) {
        const sim::FarPointer v = m.vector(n);
        EXPECT_EQ(v.segment, 0);
        EXPECT_EQ(v.offset, 0);
    }
}

TEST(PowerOnState, DeviceChainStartsAtNulAndEnds) {
    // Minor version 10 is DOS 3.10. The list of lists is laid out differently in 3.0, so the NUL
    // header sits at another offset in it.
    for (uint8_t minor : {0, 10}) {
        MachineConfig config;
        config.pc.dos_major = 3;
        config.pc.dos_minor = minor;
        Machine m{config};
        sim::install_firmware(m);
        const sim::FarPointer lists = sim::dos_list_of_lists();
        const sim::FarPointer nul = sim::nul_device_header(m.config());
        EXPECT_EQ(nul.offset - lists.offset, minor == 0 ? 0x28 : 0x22);
        uint32_t header = linear(nul.segment, nul.offset);
        // The name field is eight bytes padded with blanks and has no terminator, so the length is
        // given explicitly.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.memory() + header + 10), 8),
                  "NUL     ");
        int devices = 0;
        bool found_con = false;
        // The limit ends the walk if the chain loops back on itself; the count then reaches 100
        // and the check after the loop fails.
        while (devices < 100) {
            ++devices;
            const uint8_t* h = m.memory() + header;
            if (std::string(reinterpret_cast<const char*>(h + 10), 8) == "CON     ")
                found_con = true;
            const uint16_t next_offset = static_cast<uint16_t>(h[0] | (h[1] << 8));
            const uint16_t next_segment = static_cast<uint16_t>(h[2] | (h[3] << 8));
            // Tested after the name, so the last device in the chain is examined too.
            if (next_offset == 0xFFFF) break;
            header = linear(next_segment, next_offset);
        }
        EXPECT_LT(devices, 100);
        EXPECT_TRUE(found_con);
    }
}

}  // namespace
