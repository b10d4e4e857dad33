// INT 10h mode setting on the simulated display: what AH=00h leaves in the
// BIOS data area and display memory for each mode, the ROM fonts that give
// a text mode 28 or 50 rows, and a machine that starts in another mode.
#include <gtest/gtest.h>

#include "sim/firmware/firmware.h"
#include "sim/firmware/firmware_gate.h"
#include "sim/simulated_pc.h"
#include "sim_fixture.h"

namespace {

using machine_test::bda_byte;
using machine_test::bda_word;
using machine_test::regs_ax;
using sim::CpuRegisters;
using sim::Machine;
using sim::MachineConfig;

// Sends INT 10h calls through FirmwareGate to a simulated PC and checks the BIOS data area and
// display memory they leave. The tests first put a mark in display memory or move the page and
// cursor where a call should reset or keep them, so a value that was right from the start cannot
// pass for the call's work. Each case of a loop gets a new PC, which starts with its firmware
// already in place. interrupt() returns true for a request the firmware handles, even one that
// changes nothing, and false for a function that is not modelled.
struct ModeCase {
    uint8_t mode;
    uint16_t columns;
    uint8_t rows_minus_one;
    // In text modes this is rounded up: 40 x 25 x 2 = 2000 bytes become 0x0800. In mode 13h it is
    // exact: 320 x 200 = 64000 = 0xFA00.
    uint16_t page_bytes;
    uint32_t memory;   // linear address of the display memory
    uint16_t cleared;  // the word a cleared cell or pixel pair holds
};

TEST(VideoModeSet, EachModeWritesItsLayoutHomesTheCursorAndClearsItsMemory) {
    const ModeCase cases[] = {
        {0x00, 40, 24, 0x0800, 0xB8000, 0x0720}, {0x01, 40, 24, 0x0800, 0xB8000, 0x0720},
        {0x03, 80, 24, 0x1000, 0xB8000, 0x0720}, {0x04, 40, 24, 0x4000, 0xB8000, 0x0000},
        {0x12, 80, 29, 0xA000, 0xA0000, 0x0000}, {0x13, 40, 24, 0xFA00, 0xA0000, 0x0000},
    };
    for (const ModeCase& c : cases) {
        sim::SimulatedPc pc{MachineConfig{}};
        Machine& m = pc.machine;
        // Together these bytes make the word 0x4E41, which differs from each cleared value in the
        // table.
        m.memory()[c.memory] = 0x41;
        m.memory()[c.memory + 1] = 0x4E;
        CpuRegisters regs = regs_ax(0x0501);  // page 1, cursor away from home
        ASSERT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x10, regs));
        // AH=02h moves the cursor to row 10, column 10, so the later check for 0 at 40:50h shows
        // that the mode set brought it home.
        regs = regs_ax(0x0200);
        regs.dx = 0x0A0A;
        ASSERT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x10, regs));

        regs = regs_ax(c.mode);
        ASSERT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x10, regs)) << int(c.mode);
        EXPECT_EQ(bda_byte(m, 0x49), c.mode);
        EXPECT_EQ(bda_word(m, 0x4A), c.columns) << int(c.mode);
        EXPECT_EQ(bda_word(m, 0x4C), c.page_bytes) << int(c.mode);
        EXPECT_EQ(bda_byte(m, 0x84), c.rows_minus_one) << int(c.mode);
        EXPECT_EQ(bda_word(m, 0x85), 16);
        EXPECT_EQ(bda_word(m, 0x4E), 0);
        EXPECT_EQ(bda_byte(m, 0x62), 0);
        EXPECT_EQ(bda_word(m, 0x50), 0) << "cursor of page 0 home";
        EXPECT_EQ(m.memory()[c.memory] | (m.memory()[c.memory + 1] << 8), c.cleared) << int(c.mode);
        // AH=0Fh reports the columns in AH and the mode in AL, so mode 3 gives 0x5003.
        regs = regs_ax(0x0F00);
        ASSERT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x10, regs));
        EXPECT_EQ(regs.ax, (c.columns << 8) | c.mode);
    }
}

TEST(VideoModeSet, BitSevenKeepsTheMemory) {
    sim::SimulatedPc pc{MachineConfig{}};
    Machine& m = pc.machine;
    m.memory()[0xB8000] = 'K';
    // 0x81 is mode 1 with bit 7 set, the request to leave display memory alone.
    CpuRegisters regs = regs_ax(0x0081);
    ASSERT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x10, regs));
    EXPECT_EQ(bda_byte(m, 0x49), 0x01) << "bit 7 is no part of the mode";
    EXPECT_EQ(m.memory()[0xB8000], 'K');
}

TEST(VideoModeSet, AModeTheDisplayLacksChangesNothing) {
    struct Case {
        sim::VideoKind video;
        uint8_t mode;
        uint8_t stays;
    };
    for (const Case c :
         {Case{sim::VideoKind::Colour, 0x07, 0x03}, Case{sim::VideoKind::Colour, 0x08, 0x03},
          Case{sim::VideoKind::Mono, 0x03, 0x07}}) {
        MachineConfig config;
        config.pc.video = c.video;
        sim::SimulatedPc pc{config};
        Machine& m = pc.machine;
        // The mark goes where the fitted display has its memory, as a write to the other address
        // would not show whether the visible screen was cleared.
        const uint32_t screen = c.video == sim::VideoKind::Mono ? 0xB0000 : 0xB8000;
        m.memory()[screen] = 'K';
        CpuRegisters regs = regs_ax(c.mode);
        // The refused mode still counts as a handled call: it returns true and records no fault,
        // and only the unchanged mode byte shows the refusal.
        ASSERT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x10, regs));
        EXPECT_EQ(bda_byte(m, 0x49), c.stays);
        EXPECT_EQ(m.memory()[screen], 'K');
        EXPECT_TRUE(m.faults().empty());
    }
}

TEST(VideoModeSet, MonoDisplaySetsMode7WithItsCursor) {
    MachineConfig config;
    config.pc.video = sim::VideoKind::Mono;
    sim::SimulatedPc pc{config};
    Machine& m = pc.machine;
    m.memory()[0xB0000] = 'K';
    CpuRegisters regs = regs_ax(0x0007);
    ASSERT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x10, regs));
    EXPECT_EQ(m.memory()[0xB0000], ' ');
    // The high byte is the cursor's first scan line and the low byte its last: 11 to 12, within
    // the 14-line character cell checked next.
    EXPECT_EQ(bda_word(m, 0x60), 0x0B0C);
    EXPECT_EQ(bda_word(m, 0x85), 14);
}

TEST(RomFonts, FontHeightSetsTheRowsOfAColourTextMode) {
    struct Case {
        uint16_t ax;
        uint8_t rows_minus_one;
        uint16_t height;
    };
    // The rows come from 400 scan lines divided by the font height: 400 / 8 = 50, 400 / 14 = 28
    // with the remainder dropped, and 400 / 16 = 25. The data area holds one less than that.
    for (const Case c :
         {Case{0x1112, 49, 8}, Case{0x1111, 27, 14}, Case{0x1114, 24, 16}, Case{0x1102, 49, 8}}) {
        sim::SimulatedPc pc{MachineConfig{}};
        Machine& m = pc.machine;
        CpuRegisters regs = regs_ax(c.ax);
        ASSERT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x10, regs));
        EXPECT_EQ(bda_byte(m, 0x84), c.rows_minus_one) << std::hex << c.ax;
        EXPECT_EQ(bda_word(m, 0x85), c.height);
        // After a font load the page size is exact, not rounded: 50 rows x 160 bytes = 8000, and
        // 25 rows give 4000 where a mode set stores 4096.
        EXPECT_EQ(bda_word(m, 0x4C), (c.rows_minus_one + 1) * 160);
        // A mode set puts the 25 rows back.
        regs = regs_ax(0x0003);
        ASSERT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x10, regs));
        EXPECT_EQ(bda_byte(m, 0x84), 24);
    }
}

TEST(RomFonts, GraphicsModesAndTheMonoDisplayKeepTheirRows) {
    sim::SimulatedPc graphics_pc{MachineConfig{}};
    Machine& graphics = graphics_pc.machine;
    CpuRegisters regs = regs_ax(0x0013);
    ASSERT_TRUE(sim::FirmwareGate(graphics, graphics_pc.dos).interrupt(0x10, regs));
    // The same request gives 50 rows in a colour text mode, so 24 below means that the font load
    // left the graphics mode's layout alone.
    regs = regs_ax(0x1112);
    ASSERT_TRUE(sim::FirmwareGate(graphics, graphics_pc.dos).interrupt(0x10, regs));
    EXPECT_EQ(bda_byte(graphics, 0x84), 24);

    MachineConfig mono_config;
    mono_config.pc.video = sim::VideoKind::Mono;
    sim::SimulatedPc mono_pc{mono_config};
    Machine& mono = mono_pc.machine;
    regs = regs_ax(0x1112);
    ASSERT_TRUE(sim::FirmwareGate(mono, mono_pc.dos).interrupt(0x10, regs));
    EXPECT_EQ(bda_byte(mono, 0x84), 24);

    regs = regs_ax(0x1130);  // font information: not modelled
    EXPECT_FALSE(sim::FirmwareGate(graphics, graphics_pc.dos).interrupt(0x10, regs));
}

TEST(StartMode, TheMachineStartsInTheModeAndRowsItsDescriptionGives) {
    MachineConfig forty;
    forty.pc.video_mode = 0x01;
    // No INT 10h call follows: the PC is constructed with its description and must already be in
    // that mode.
    sim::SimulatedPc a_pc{forty};
    Machine& a = a_pc.machine;
    EXPECT_EQ(bda_byte(a, 0x49), 0x01);
    EXPECT_EQ(bda_word(a, 0x4A), 40);

    MachineConfig fifty;
    // Only the rows are given. The mode stays 3, and the font height of 8 follows from fitting 50
    // rows into 400 scan lines.
    fifty.pc.text_rows = 50;
    sim::SimulatedPc b_pc{fifty};
    Machine& b = b_pc.machine;
    EXPECT_EQ(bda_byte(b, 0x49), 0x03);
    EXPECT_EQ(bda_byte(b, 0x84), 49);
    EXPECT_EQ(bda_word(b, 0x85), 8);

    Machine c{MachineConfig{}};

    // A bare Machine needs this call before its data area can be read, whereas the two SimulatedPc
    // objects above were ready once constructed.
    sim::install_firmware(c);
    EXPECT_EQ(bda_byte(c, 0x49), 0x03);
    EXPECT_EQ(bda_byte(c, 0x84), 24);
    EXPECT_EQ(bda_word(c, 0x85), 16);
}

}  // namespace
