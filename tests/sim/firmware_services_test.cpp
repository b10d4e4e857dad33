// BIOS and DOS services through software interrupts: what they answer and
// what they leave in memory, and the faults of calls that cannot work.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "sim/firmware/firmware.h"
#include "sim/firmware/firmware_gate.h"
#include "sim/simulated_pc.h"
#include "sim_fixture.h"

namespace {

using machine_test::bda_word;
using machine_test::regs_ax;
using sim::CpuRegisters;
using sim::Machine;
using sim::MachineConfig;

// Reads one 80-column text cell as a word, with the character in the low byte and the attribute in
// the high byte. Each cell takes two bytes, so row 24, column 79 lies 3998 bytes past the page
// start. page_offset is in bytes, not pages: 1000h reaches page 1. Row and column are not checked
// against the screen.
uint16_t cell(const Machine& m, uint16_t row, uint16_t column, uint16_t page_offset = 0) {
    const uint32_t at = 0xB8000 + page_offset + (row * 80 + column) * 2;
    return static_cast<uint16_t>(m.memory()[at] | (m.memory()[at + 1] << 8));
}

class VideoBios : public ::testing::Test {
protected:
    // Writes the 2000 cells of page 0 straight into memory, past the BIOS, so that a test has a
    // known background whatever page is active. 4E58h is stored as 58h, then 4Eh.
    void fill_screen(uint16_t word) {
        for (uint32_t i = 0; i < 80 * 25; ++i) {
            m.memory()[0xB8000 + 2 * i] = static_cast<uint8_t>(word & 0xFF);
            m.memory()[0xB8001 + 2 * i] = static_cast<uint8_t>(word >> 8);
        }
    }
    sim::SimulatedPc pc{MachineConfig{}};
    // Must stay below pc: members are initialised in the order they are declared, and this
    // reference binds into pc.
    Machine& m = pc.machine;
};

// Both corners belong to the window, so rows 2 to 4 and columns 3 to 5 make nine changed cells.
// BH=17h is the fill attribute, and with a space (20h) it gives 1720h. Checking all 2000 cells
// also catches a fill that spills over an edge.
TEST_F(VideoBios, ClearWindowFillsOnlyTheRectangleWithTheAttribute) {
    fill_screen(0x4E58);  // 'X' yellow on red
    // AL=0 asks function 06h to blank the whole window instead of scrolling it by a number of
    // lines.
    CpuRegisters regs = regs_ax(0x0600);
    regs.bx = 0x1700;
    regs.cx = 0x0203;  // row 2, column 3
    regs.dx = 0x0405;  // row 4, column 5
    ASSERT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x10, regs));
    for (uint16_t row = 0; row < 25; ++row) {
        for (uint16_t column = 0; column < 80; ++column) {
            const bool inside = row >= 2 && row <= 4 && column >= 3 && column <= 5;
            ASSERT_EQ(cell(m, row, column), inside ? 0x1720 : 0x4E58) << row << "," << column;
        }
    }
}

// Scrolling by one line copies row 1 over row 0 and blanks the row freed at the bottom with BH's
// attribute. DX=184Fh is row 24, column 79, the last cell. The second call uses AL=0 and attribute
// 30h, so the first and last cells both become 3020h.
TEST_F(VideoBios, ClearWholeScreenAndScrollOneLine) {
    fill_screen(0x0741);
    // Offset 160 is one row of 80 two-byte cells. Only the character byte is replaced, so the cell
    // keeps attribute 07h and arrives in row 0 as 0742h.
    m.memory()[0xB8000 + 160] = 'B';      // row 1, column 0
    CpuRegisters regs = regs_ax(0x0601);  // scroll up one line
    regs.bx = 0x0700;
    regs.dx = 0x184F;
    ASSERT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x10, regs));
    EXPECT_EQ(cell(m, 0, 0), 0x0742);
    EXPECT_EQ(cell(m, 24, 0), 0x0720);
    regs = regs_ax(0x0600);
    regs.bx = 0x3000;
    regs.dx = 0x184F;
    ASSERT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x10, regs));
    EXPECT_EQ(cell(m, 0, 0), 0x3020);
    EXPECT_EQ(cell(m, 24, 79), 0x3020);
}

// BH selects the page for functions 02h and 03h. Page 1 is set after page 0 on purpose: if both
// shared one position, reading page 0 back would give 0305h.
TEST_F(VideoBios, CursorIsKeptPerPageAndReadBackWithItsShape) {
    CpuRegisters regs = regs_ax(0x0200);
    regs.bx = 0x0000;
    regs.dx = 0x0C28;  // row 12, column 40
    ASSERT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x10, regs));
    regs = regs_ax(0x0200);
    regs.bx = 0x0100;
    regs.dx = 0x0305;
    ASSERT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x10, regs));
    // The BIOS data area holds one word per page from offset 50h, row in the high byte and column
    // in the low byte, so page 1 is at 52h.
    EXPECT_EQ(bda_word(m, 0x50), 0x0C28);
    EXPECT_EQ(bda_word(m, 0x52), 0x0305);
    regs = regs_ax(0x0300);
    regs.bx = 0x0000;
    ASSERT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x10, regs));
    EXPECT_EQ(regs.dx, 0x0C28);
    EXPECT_EQ(regs.cx, 0x0607);
    // The CRT controller shows the active page's cursor: cell 12 * 80 + 40.
    EXPECT_EQ((m.crtc().crtc_register(0x0E) << 8) | m.crtc().crtc_register(0x0F), 12 * 80 + 40);
}

TEST_F(VideoBios, CurrentModeAndActivePage) {
    CpuRegisters regs = regs_ax(0x0F00);
    ASSERT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x10, regs));
    // AH holds the 80 columns (50h) and AL the mode, 3. BH, checked next, is the active page.
    EXPECT_EQ(regs.ax, 0x5003);
    EXPECT_EQ(regs.bx >> 8, 0);
    regs = regs_ax(0x0501);
    ASSERT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x10, regs));
    // The word at 4Eh is the byte offset of the active page. Pages lie 1000h (4096) bytes apart, a
    // little more than the 4000 bytes that 80 by 25 cells need.
    EXPECT_EQ(bda_word(m, 0x4E), 0x1000);
    // This fills page 0 while page 1 is active, so a clear that ignored the active page would show
    // up as a changed cell there.
    fill_screen(0x0758);
    regs = regs_ax(0x0600);
    regs.bx = 0x1F00;
    regs.dx = 0x184F;
    ASSERT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x10, regs));
    EXPECT_EQ(cell(m, 0, 0, 0x1000), 0x1F20) << "the clear acts on the active page";
    EXPECT_EQ(cell(m, 0, 0), 0x0758);
}

TEST(SystemServices, MemorySizeAndConfigurationTable) {
    MachineConfig config;
    config.pc.memory_kb = 512;
    config.pc.model_byte = 0xFC;
    config.pc.submodel_byte = 0x04;
    sim::SimulatedPc pc{config};
    Machine& m = pc.machine;
    CpuRegisters regs;
    ASSERT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x12, regs));
    EXPECT_EQ(regs.ax, 512);
    regs = regs_ax(0xC000);
    // Carry is set beforehand, so finding it clear afterwards proves that the service cleared it.
    regs.carry = true;
    ASSERT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x15, regs));
    EXPECT_FALSE(regs.carry);
    EXPECT_EQ(regs.ax >> 8, 0);
    const uint32_t table = Machine::linear_address(regs.es, regs.bx);
    EXPECT_GE(table, 0xF0000u) << "the table lies in the ROM";
    // The table begins with a length word, so the model byte is at offset 2 and the submodel byte
    // at offset 3.
    EXPECT_EQ(m.memory()[table + 2], 0xFC);
    EXPECT_EQ(m.memory()[table + 3], 0x04);
}

// The interrupt itself still succeeds: a missing table is an ordinary BIOS answer, given by carry
// and AH=86h, and not a machine fault.
TEST(SystemServices, ConfigurationTableUnsupportedSetsCarry) {
    MachineConfig config;
    config.pc.model_table_supported = false;
    sim::SimulatedPc pc{config};
    Machine& m = pc.machine;
    CpuRegisters regs = regs_ax(0xC000);
    ASSERT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x15, regs));
    EXPECT_TRUE(regs.carry);
    EXPECT_EQ(regs.ax >> 8, 0x86);
}

TEST(SystemServices, PrinterExtensionAnswersOnlyWhenPresent) {
    for (bool present : {false, true}) {
        MachineConfig config;
        config.pc.printer_extension = present;
        sim::SimulatedPc pc{config};
        Machine& m = pc.machine;
        CpuRegisters regs = regs_ax(0xE200);
        ASSERT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x17, regs));
        // Without the extension AH comes back as passed, E2h. The call returns true in both cases,
        // so a caller can tell them apart only by AH.
        EXPECT_EQ(regs.ax >> 8, present ? 0xFF : 0xE2);
    }
}

// DOSBox's BIOS: the service vectors at the emulator's callback stubs, the
// services still answering behind them; an INT 17h function DOSBox does not
// know ends the machine (DOSBox: "Unhandled INT 17 call E2"), its status
// call answers.
TEST(SystemServices, DosboxBiosVectorsLeadToCallbackStubsAndItsInt17hEndsTheMachine) {
    MachineConfig config;
    config.pc.bios = sim::BiosKind::Dosbox;
    sim::SimulatedPc pc{config};
    Machine& m = pc.machine;
    const sim::FarPointer vector = m.vector(0x17);
    EXPECT_EQ(vector.segment, 0xF000);
    EXPECT_EQ(vector.offset, 0x1220);
    const uint8_t* stub = m.memory() + Machine::linear_address(0xF000, 0x1220);
    EXPECT_EQ(std::vector<uint8_t>(stub, stub + 6),
              (std::vector<uint8_t>{0xFB, 0xFE, 0x38, 0x11, 0x00, 0xCF}));
    EXPECT_EQ(m.vector(0x11).offset, 0x1100);
    const uint8_t* equipment = m.memory() + Machine::linear_address(0xF000, 0x1100);
    EXPECT_EQ(std::vector<uint8_t>(equipment, equipment + 5),
              (std::vector<uint8_t>{0xFE, 0x38, 0x08, 0x00, 0xCF}));
    CpuRegisters equipment_regs = regs_ax(0x0000);
    ASSERT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x11, equipment_regs));
    // Comparing with the equipment word in the BIOS data area keeps the check independent of which
    // equipment is configured.
    EXPECT_EQ(equipment_regs.ax, bda_word(m, 0x10));

    CpuRegisters regs = regs_ax(0x0200);
    ASSERT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x17, regs));
    EXPECT_TRUE(m.faults().empty());
    for (uint16_t ax : {0xE200, 0x0300}) {
        // Faults pile up until they are cleared, and the size check below expects exactly one for
        // each round.
        m.clear_faults();
        regs = regs_ax(ax);
        EXPECT_FALSE(sim::FirmwareGate(m, pc.dos).interrupt(0x17, regs));
        ASSERT_EQ(m.faults().size(), 1u);
        EXPECT_EQ(m.faults()[0].kind, sim::FaultKind::UnhandledService);
        char expected[32];
        // The shift leaves AH alone: E200h gives "E2" and 0300h gives "03", with the leading zero
        // kept by the format.
        std::snprintf(expected, sizeof expected, "Unhandled INT 17 call %02X", ax >> 8);
        EXPECT_NE(m.faults()[0].description.find(expected), std::string::npos)
            << m.faults()[0].description;
    }
    // The IBM BIOS's vector stays at its own entry.
    sim::SimulatedPc ibm_pc{MachineConfig{}};
    Machine& ibm = ibm_pc.machine;
    EXPECT_EQ(ibm.vector(0x17).offset, 0xEFD2);
}

// The clock starts at 13:04:59 and runs 1.5 s, so DOS must report 13:05:00.50. That gives CX=0D05h
// (hour 13, minute 5), DH=0 seconds and DL=50 hundredths, and it shows the carry from seconds into
// minutes.
TEST(DosServices, VersionDateTimeAndVectors) {
    MachineConfig config;
    config.pc.dos_major = 3;
    config.pc.dos_minor = 30;
    config.pc.power_on_time = sim::CalendarTime{1994, 2, 5, 13, 4, 59};
    sim::SimulatedPc pc{config};
    Machine& m = pc.machine;
    CpuRegisters regs = regs_ax(0x3000);
    ASSERT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x21, regs));
    EXPECT_EQ(regs.ax & 0xFF, 3);
    EXPECT_EQ(regs.ax >> 8, 30);
    // These 49.5 million cycles last 1.5 s only at 33 MHz, so the time checks below depend on the
    // configuration's default clock.
    m.spend_cycles(33ULL * 1000 * 1500);  // 1.5 s
    regs = regs_ax(0x2A00);
    ASSERT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x21, regs));
    EXPECT_EQ(regs.cx, 1994);
    // DH is the month and DL the day. The weekday in AL counts from Sunday as 0.
    EXPECT_EQ(regs.dx, 0x0205);
    EXPECT_EQ(regs.ax & 0xFF, 6) << "a Saturday";
    regs = regs_ax(0x2C00);
    ASSERT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x21, regs));
    EXPECT_EQ(regs.cx, 0x0D05);
    EXPECT_EQ(regs.dx >> 8, 0);
    EXPECT_EQ(regs.dx & 0xFF, 50);
    m.set_vector(0x60, 0x1234, 0x0100);
    // Function 35h takes the vector number in AL, here 60h, and returns the handler in ES:BX.
    regs = regs_ax(0x3560);
    ASSERT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x21, regs));
    EXPECT_EQ(regs.es, 0x1234);
    EXPECT_EQ(regs.bx, 0x0100);
}

TEST(DosServices, WriteToStandardOutputAndTerminate) {
    sim::SimulatedPc pc{MachineConfig{}};
    Machine& m = pc.machine;
    const char text[] = "closing line\n";
    // The copy leaves out the string's final zero, so 13 bytes are written. They lie at linear
    // 10000h, which is offset 0 of segment 1000h, the value given in DS.
    std::memcpy(m.memory() + 0x10000, text, sizeof text - 1);
    CpuRegisters regs = regs_ax(0x4000);
    regs.bx = 1;
    regs.cx = sizeof text - 1;
    regs.ds = 0x1000;
    ASSERT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x21, regs));
    EXPECT_EQ(regs.ax, sizeof text - 1);
    EXPECT_EQ(pc.dos.standard_output, "closing line\n");
    // AL carries the exit code, 1. Ending the program counts as an answered call and is recorded
    // in pc.dos.
    regs = regs_ax(0x4C01);
    ASSERT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x21, regs));
    EXPECT_TRUE(pc.dos.ended);
    EXPECT_EQ(pc.dos.exit_code, 1);
}

TEST(DosServices, NetworkChecksFindNothingOnAPlainDos) {
    sim::SimulatedPc pc{MachineConfig{}};
    Machine& m = pc.machine;
    for (uint16_t ax : {0x7A00, 0xB800, 0xC000, 0xFF00}) {
        CpuRegisters regs = regs_ax(ax);
        ASSERT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x2F, regs));
        // An installed program would answer with AL=FFh. AX coming back unchanged is how a caller
        // learns that nobody is there.
        EXPECT_EQ(regs.ax, ax) << "multiplex " << std::hex << ax;
    }
    CpuRegisters regs = regs_ax(0x0000);
    ASSERT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x2A, regs));
    EXPECT_EQ(regs.ax >> 8, 0);
    regs = regs_ax(0x5F44);
    ASSERT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x21, regs));
    EXPECT_TRUE(regs.carry);
    regs = regs_ax(0xDC00);
    ASSERT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x21, regs));
    EXPECT_EQ(regs.cx, 0);
    // Unlike other functions the model does not know, these probes get a quiet negative answer and
    // leave no fault behind.
    EXPECT_TRUE(m.faults().empty());
}

TEST(InterruptFaults, CallThroughAnEmptyVectorFaults) {
    for (uint8_t number : {0x5C, 0x69}) {
        sim::SimulatedPc pc{MachineConfig{}};
        Machine& m = pc.machine;
        CpuRegisters regs = regs_ax(0x0100);
        EXPECT_FALSE(sim::FirmwareGate(m, pc.dos).interrupt(number, regs));
        ASSERT_EQ(m.faults().size(), 1u);
        EXPECT_EQ(m.faults()[0].kind, sim::FaultKind::EmptyInterruptVector);
        EXPECT_NE(m.faults()[0].description.find("0000:0000"), std::string::npos);
    }
}

TEST(InterruptFaults, UnmodelledFunctionFaults) {
    sim::SimulatedPc pc{MachineConfig{}};
    Machine& m = pc.machine;
    CpuRegisters regs = regs_ax(0x3D00);  // open file
    EXPECT_FALSE(sim::FirmwareGate(m, pc.dos).interrupt(0x21, regs));
    ASSERT_EQ(m.faults().size(), 1u);
    EXPECT_EQ(m.faults()[0].kind, sim::FaultKind::UnhandledService);
    // The fault count was checked before this second call, because nothing clears the list in
    // between.
    regs = regs_ax(0x0000);
    EXPECT_FALSE(sim::FirmwareGate(m, pc.dos).interrupt(0x13, regs))
        << "a ROM vector the model does not serve";
}

// Answers exactly one AX value and returns false for the others, which passes the call on. calls
// goes up before the comparison, so it also counts calls that were declined; the test uses that to
// see who was asked.
class AnsweringHook : public sim::InterruptHook {
public:
    AnsweringHook(uint16_t ax_in, uint16_t ax_out) : ax_in_(ax_in), ax_out_(ax_out) {}
    bool on_interrupt(Machine&, uint8_t, CpuRegisters& regs) override {
        ++calls;
        if (regs.ax != ax_in_) return false;
        regs.ax = ax_out_;
        return true;
    }
    int calls = 0;

private:
    uint16_t ax_in_;
    uint16_t ax_out_;
};

// lsl is hooked last and so is asked first. It declines 7A00h and ipx answers. 1600h suits neither
// hook and reaches the default, which leaves AX as it was.
TEST(InterruptHooks, HooksAnswerFirstAndPassOnWhatTheyDoNotKnow) {
    sim::SimulatedPc pc{MachineConfig{}};
    Machine& m = pc.machine;
    AnsweringHook ipx(0x7A00, 0x7AFF);
    AnsweringHook lsl(0xC000, 0xC0FF);
    m.interrupt_table().hook(0x2F, &ipx);
    m.interrupt_table().hook(0x2F, &lsl);
    CpuRegisters regs = regs_ax(0x7A00);
    ASSERT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x2F, regs));
    EXPECT_EQ(regs.ax, 0x7AFF);
    EXPECT_EQ(lsl.calls, 1) << "the later hook is asked first";
    regs = regs_ax(0x1600);
    ASSERT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x2F, regs));
    EXPECT_EQ(regs.ax, 0x1600) << "passed down to DOS's default";
    // A hook on an empty vector is software that answers there.
    AnsweringHook decnet(0x0100, 0x01FF);
    m.interrupt_table().hook(0x69, &decnet);
    regs = regs_ax(0x0100);
    ASSERT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x69, regs));
    EXPECT_EQ(regs.ax, 0x01FF);
    // Without the hook the vector is empty again, so the same call fails.
    m.interrupt_table().unhook(0x69, &decnet);
    EXPECT_FALSE(sim::FirmwareGate(m, pc.dos).interrupt(0x69, regs));
}

}  // namespace
