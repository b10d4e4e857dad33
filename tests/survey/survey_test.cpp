// Machine identification and the parallel port census, as operations on a
// simulated PC.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/pc.h"
#include "platform/sim_pc.h"
#include "shell/menu_state.h"
#include "shell/menu_status.h"
#include "support/port_trace.h"
#include "support/system_harness.h"
#include "survey/cpu_identification.h"
#include "survey/date_text.h"
#include "survey/machine_info.h"
#include "survey/machine_model.h"
#include "survey/port_census.h"
#include "survey/survey_fixture.h"

namespace {

using survey_test::OnMachine;
using survey_test::port_at;

TEST(MachineModel, RowsForModelAndSubmodelBytes) {
    struct Case {
        uint8_t model, submodel;
        uint16_t row;
        const char* name;
    };
    // The model byte alone does not settle the row: FCh leads to rows 9, 8, 13 and 5 with four
    // different submodels. Rows 5 and 13 are both named PC/AT, and 9 and 12 both IBM PS/2, so the
    // row number is checked besides the name.
    const Case cases[] = {
        {0xFC, 0x04, 9, "IBM PS/2"}, {0xFC, 0x0B, 8, "IBM PS/1"}, {0xFC, 0x07, 13, "PC/AT"},
        {0x9A, 0x00, 14, "Unknown"}, {0xFE, 0x33, 1, "PC/XT"},    {0xF8, 0x00, 12, "IBM PS/2"},
        {0xFC, 0x01, 5, "PC/AT"},    {0xFF, 0xFF, 0, "PC"},
    };
    for (const Case& c : cases) {
        const uint16_t row = find_model_row(c.model, c.submodel);
        EXPECT_EQ(row, c.row) << std::hex << int(c.model) << "/" << int(c.submodel);
        EXPECT_STREQ(model_table[row].name, c.name);
    }
}

TEST(MachineModel, Ps2IsRowsNineToTwelve) {
    for (uint16_t row = 0; row < kModelRowCount; ++row) {
        // is_ps2 reads the row from the shared record, so no machine has to be built. The last row
        // tried stays in the record after the test.
        machine_info.model_index = row;
        EXPECT_EQ(is_ps2(), row >= 9 && row <= 12) << row;
    }
}

TEST(CpuSpeed, TickDifferencesToWholeMegahertz) {
    struct Case {
        uint8_t cpu;
        uint16_t difference;
        uint16_t mhz;
    };
    // For the 386 and 486 rows, ticks times megahertz comes to about 372870. So 11100 ticks give
    // 33.59, shown as 34, and 38 ticks give 9812. At 37 ticks the quotient would be about 10077,
    // which is past four digits and becomes 9999. The rows with difference 0 also make sure that
    // nothing is divided by zero.
    const Case cases[] = {
        {Cpu8088, 36771, 5},  // 4.7 rounds up
        {Cpu386, 4520, 82},
        {Cpu386, 11100, 34},  // 33.5 rounds up
        {Cpu486, 11300, 33},
        // 256 MHz and more are shown as measured, not modulo 256.
        {Cpu486, 1456, 256},
        {Cpu486, 1243, 300},
        {Cpu486, 373, 1000},
        {Cpu386, 38, 9812},
        // Too fast for four digits, or no difference at all: the fastest
        // figure shown.
        {Cpu386, 37, 9999},
        {Cpu386, 6, 9999},
        {Cpu386, 5, 9999},
        {Cpu386, 0, 9999},
        {Cpu8088, 0, 9999},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mhz_from_tick_difference(c.cpu, c.difference), c.mhz)
            << int(c.cpu) << " " << c.difference;
    }
}

// The whole measurement on the simulated processors: every class with its
// own clock counts, clocks of 256 MHz and more, the 16-bit wrap of a slow
// clock, and a clock tuned so that the count wraps exactly once and the
// difference is 0.
TEST(CpuSpeed, MeasuredOnSimulatedProcessors) {
    struct Case {
        const char* what;
        sim::CpuClass cpu;
        uint32_t hz;
        uint8_t type;
        uint16_t mhz;
    };
    // The tick count is 16 bits wide, so a slow clock shows too high a figure: 93217 - 65536 =
    // 27681, and 372870 / 27681 is 13.5, shown as 13. Whole ticks matter at the fast end. The
    // Pentium at 1000 MHz would show 962 by the 25/26 rule, but its 387.8 ticks are counted as
    // 387, and 372870 / 387 gives 963.
    const Case cases[] = {
        {"PC/XT", sim::CpuClass::I8088, 4770000, Cpu8088, 5},
        {"80188", sim::CpuClass::I80188, 8000000, Cpu80188, 8},
        {"286", sim::CpuClass::I286, 12000000, Cpu286, 12},
        {"386", sim::CpuClass::I386, 33000000, Cpu386, 33},
        {"486", sim::CpuClass::I486, 66000000, Cpu486, 66},
        {"486 at 256 MHz", sim::CpuClass::I486, 256000000, Cpu486, 256},
        {"486 at 300 MHz", sim::CpuClass::I486, 300000000, Cpu486, 300},
        // 372.9 ticks, counted as 373: one tick is a quarter per cent here.
        {"486 at 1000 MHz", sim::CpuClass::I486, 1000000000, Cpu486, 1000},
        // A later processor is a 486 to the identification; its division
        // pair takes 26 clocks where the 486 constant counts 25, so it shows
        // 25/26 of its clock.
        {"Pentium at 100 MHz", sim::CpuClass::Pentium, 100000000, Cpu486, 96},
        {"Pentium at 1000 MHz", sim::CpuClass::Pentium, 1000000000, Cpu486, 963},
        // 93217 ticks wrap to 27681: 13 MHz instead of 4.
        {"386 at 4 MHz wraps the count", sim::CpuClass::I386, 4000000, Cpu386, 13},
        {"8088 at 2 MHz wraps the count", sim::CpuClass::I8088, 2000000, Cpu8088, 8},
        {"386 at 5689.57 kHz: 65536.3 ticks wrap to a difference of 0 or 1", sim::CpuClass::I386,
         5689570, Cpu386, kFastestShownMhz},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim::MachineConfig config = test_support::preset();
        config.pc.cpu = c.cpu;
        config.pc.hz = c.hz;
        // Each case gets a machine of its own, attached for as long as `pc` lives; the measurement
        // and the inb below act on the attached machine.
        OnMachine pc(config);
        const CpuSpeed speed = measure_cpu_speed();
        EXPECT_EQ(speed.cpu_type, c.type);
        EXPECT_EQ(speed.mhz, c.mhz);
        // The run leaves channel 2's gate closed and the speaker data off.
        EXPECT_EQ(inb(0x61) & 0x03, 0);
    }
}

TEST(Survey, FillsTheRecordAndTheComputerStatus) {
    sim::MachineConfig config = test_support::preset("xt");
    OnMachine pc(config);
    // The survey fills machine_info, and write_computer_status makes the menu text from it, so the
    // two calls must stay in this order.
    survey_machine();
    write_computer_status();
    EXPECT_EQ(machine_info.cpu_type, Cpu8088);
    EXPECT_EQ(machine_info.cpu_mhz, 5);
    // Major version in the high byte, minor in the low byte: 1Eh is 30.
    EXPECT_EQ(machine_info.dos_version, 0x031E);  // 3.30
    EXPECT_EQ(machine_info.conventional_kb, config.pc.memory_kb);
    EXPECT_STREQ(model_table[machine_info.model_index].name, "PC/XT");
    EXPECT_STREQ(menu_items[1].status, "8088 5 Mhz");
    EXPECT_EQ(std::strlen(machine_info.date_text), 24u);
}

TEST(Survey, NoConfigurationTableRecordsUnknown) {
    sim::MachineConfig config = test_support::preset();
    // Without the BIOS configuration table there are no model bytes to look up, and the survey
    // must still store a valid row, since the row is used as an index into model_table.
    config.pc.model_table_supported = false;
    OnMachine pc(config);
    survey_machine();
    EXPECT_EQ(machine_info.model_index, kUnknownModelRow);
}

TEST(DateText, TwentyFourCharactersWithLeadingZeros) {
    ClockReading now{};
    now.year = 1994;
    now.month = 3;
    now.day = 5;
    now.weekday = 6;
    now.hour = 7;
    now.minute = 8;
    now.second = 9;
    // 24 characters and the terminating zero.
    char text[25];
    format_date_text(now, text);
    EXPECT_STREQ(text, "Sat Mar 05 07:08:09 1994");
    // The fields are year, month, day, weekday, hour, minute and second. Weekdays count from
    // Sunday as 0, so 2 gives Tue here and 6 gave Sat above.
    now = ClockReading{1993, 12, 21, 2, 23, 59, 59};
    format_date_text(now, text);
    EXPECT_STREQ(text, "Tue Dec 21 23:59:59 1993");
}

TEST(DateText, HeaderShowsThePowerOnTimeOfTheDefaultMachine) {
    test_support::SystemRun run(test_support::preset());
    test_support::Screen menu;
    // The capture runs when the program first looks for a key, which is at the menu; Esc then ends
    // the program.
    run.run({}, {test_support::capture(menu), test_support::key(test_support::keys::Esc)});
    // Powered on at 10:00:00; the title screen's 27 ticks (about 1.5 s) pass
    // before the survey reads the clock.
    EXPECT_EQ(menu.text(1, 53, 24), "Tue Dec 21 10:00:01 1993");
}

// --- Parallel port census ---

struct CensusCase {
    const char* what;
    std::vector<sim::LptConfig> ports;
    // The number of entries with a base, not the position of the last one: bases 378h, 0, 3BCh, 0
    // count as 2.
    uint8_t count;
    const char* status;
    // Entry i belongs to the BIOS's i-th printer port word. A hole keeps its place with base 0 and
    // type Standard, so the ports behind it do not move up.
    uint16_t bases[4];
    uint8_t types[4];
};

TEST(PortCensus, TableOfMachines) {
    // Both ports use the default input mask 20h and would classify as bi-directional if they were
    // accepted. The type Standard in their entries therefore shows that they were dropped before
    // classification.
    sim::LptConfig fails_read_back = port_at(0x3BC);
    fails_read_back.reads_back = false;
    sim::LptConfig nothing_there = port_at(0x3BC);
    nothing_there.present = false;
    // In these cases a port made with the default input mask 20h is expected as
    // StandardBidirectional, and one made with mask 0 as Standard.
    const CensusCase cases[] = {
        {"listed address with no port: a hole like a failed read-back",
         {nothing_there, port_at(0x378)},
         1,
         "1 parallel port",
         {0, 0x378, 0, 0},
         {PortType::Standard, PortType::StandardBidirectional, PortType::Standard,
          PortType::Standard}},
        {"two ports, one bi-directional",
         {port_at(0x378), port_at(0x278, 0)},
         2,
         "2 parallel ports",
         {0x378, 0x278, 0, 0},
         {PortType::StandardBidirectional, PortType::Standard, PortType::Standard,
          PortType::Standard}},
        {"no ports", {}, 0, "No parallel ports", {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"hole first: the port behind it is classified all the same",
         {fails_read_back, port_at(0x378)},
         1,
         "1 parallel port",
         {0, 0x378, 0, 0},
         {PortType::Standard, PortType::StandardBidirectional, PortType::Standard,
          PortType::Standard}},
        {"BIOS word 0 between two ports",
         {port_at(0x378, 0), port_at(0), port_at(0x3BC)},
         2,
         "2 parallel ports",
         {0x378, 0, 0x3BC, 0},
         {PortType::Standard, PortType::Standard, PortType::StandardBidirectional,
          PortType::Standard}},
        {"four ports",
         {port_at(0x378), port_at(0x278), port_at(0x3BC), port_at(0x2BC, 0)},
         4,
         "4 parallel ports",
         {0x378, 0x278, 0x3BC, 0x2BC},
         {PortType::StandardBidirectional, PortType::StandardBidirectional,
          PortType::StandardBidirectional, PortType::Standard}},
    };
    for (const CensusCase& c : cases) {
        sim::MachineConfig config = test_support::preset("no-adaptor");
        config.lpt = c.ports;
        OnMachine pc(config);
        // machine_info, lpt_ports and menu_items are shared by all cases, so each case surveys its
        // own machine first, then takes the census, and only then writes the status line that
        // reports the count.
        survey_machine();
        take_port_census();
        write_ports_status();
        EXPECT_EQ(lpt_port_count, c.count) << c.what;
        EXPECT_STREQ(menu_items[3].status, c.status) << c.what;
        // All four entries are checked, also those behind the last port, so that a base or type
        // left over from the case before would show. The number is the position plus one, even for
        // a hole.
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(lpt_ports[i].number, i + 1) << c.what;
            EXPECT_EQ(lpt_ports[i].base, c.bases[i]) << c.what << " entry " << i;
            EXPECT_EQ(lpt_ports[i].type, c.types[i]) << c.what << " entry " << i;
        }
    }
}

TEST(PortCensus, Ps2ModeDecidesEveryPortsType) {
    for (const auto& [mode, type] :
         {std::pair{sim::Ps2PortMode::Compatible, PortType::Ps2},
          std::pair{sim::Ps2PortMode::Extended, PortType::Ps2Extended}}) {
        sim::MachineConfig config = test_support::preset("ps2");
        config.pc.ps2_port_mode = mode;
        // Set on purpose: were the extension consulted, the type would come out as Enhanced
        // instead of the PS/2 one.
        config.pc.printer_extension = true;  // never asked on a PS/2
        OnMachine pc(config);
        survey_machine();
        take_port_census();
        // With no port counted, entry 0 would say nothing about the mode, so the test stops here.
        ASSERT_GE(lpt_port_count, 1);
        EXPECT_EQ(lpt_ports[0].type, type);
    }
}

TEST(PortCensus, BiosPrinterExtensionMakesPortsEnhanced) {
    sim::MachineConfig config = test_support::preset("no-adaptor");
    config.pc.printer_extension = true;
    // By its lines the second port would be Standard, as its input mask is 0. Both coming out
    // Enhanced shows that the extension's answer goes before the line test.
    config.lpt = {port_at(0x378), port_at(0x278, 0)};
    OnMachine pc(config);
    survey_machine();
    take_port_census();
    EXPECT_EQ(lpt_ports[0].type, PortType::Enhanced);
    EXPECT_EQ(lpt_ports[1].type, PortType::Enhanced);
}

TEST(PortCensus, DataRegisterValueIsPutBackAfterTheReadBack) {
    OnMachine pc(test_support::preset("no-adaptor"));
    survey_machine();
    // Any value but 0 will do: the read-back test writes 0 to the register, so a register that was
    // not restored would read 0 below.
    outb(0x378, 0x5A);
    EXPECT_TRUE(port_reads_back_zero(0x378));
    EXPECT_EQ(inb(0x378), 0x5A);
}

// The read-back test on the port as the machine starts: a data register
// left at 5Ah gets it back; an address with no port behind it reads the
// floating bus and is left alone; a port without a read buffer reads FFh on
// its data register too, but its status and control registers answer.
TEST(PortCensus, ReadBackSeesWhatTheMachineLeftAtEachAddress) {
    using test_support::PortAccess;
    struct Case {
        const char* what;
        sim::LptConfig port;
        // The first accesses the census must make, in order, as time, output flag, port and value.
        // Times are left at 0 because PortAccess does not compare them.
        std::vector<PortAccess> read_back;
        // What the status register at 379h reads after the census: 7Fh where a port answers, FFh
        // from the floating bus.
        uint8_t status;
    };
    sim::LptConfig left_at_5ah = port_at(0x378, 0);
    left_at_5ah.power_on_data = 0x5A;
    sim::LptConfig nothing_there = port_at(0x378, 0);
    nothing_there.present = false;
    sim::LptConfig no_read_buffer = port_at(0x378, 0);
    no_read_buffer.reads_back = false;
    // A good read-back takes four accesses: read the old value, write 0, read 0, write the old
    // value back. When the second read gives FFh instead of 0 the test has failed, and the
    // sequence ends after three accesses with nothing written back.
    const Case cases[] = {
        {"left at 5Ah",
         left_at_5ah,
         {{0, false, 0x378, 0x5A},
          {0, true, 0x378, 0x00},
          {0, false, 0x378, 0x00},
          {0, true, 0x378, 0x5A}},
         0x7F},
        {"no port",
         nothing_there,
         {{0, false, 0x378, 0xFF}, {0, true, 0x378, 0x00}, {0, false, 0x378, 0xFF}},
         0xFF},
        {"no read buffer",
         no_read_buffer,
         {{0, false, 0x378, 0xFF}, {0, true, 0x378, 0x00}, {0, false, 0x378, 0xFF}},
         0x7F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim::MachineConfig config = test_support::preset("no-adaptor");
        config.lpt = {c.port};
        OnMachine pc(config);
        survey_machine();
        // Attached only after the survey, so that the trace begins with the census's own first
        // access.
        test_support::TraceRecorder trace(pc.machine());
        pc.machine().set_port_tracer(&trace);
        take_port_census();
        // Detached before the inb below, which would otherwise be recorded too, and before `trace`
        // goes out of scope while the machine still lives.
        pc.machine().set_port_tracer(nullptr);
        // Guards the iterator arithmetic below: a shorter trace would put the end of the range
        // past the end of the vector.
        ASSERT_GE(trace.accesses.size(), c.read_back.size());
        // The census goes on to classify the port, so only the opening part of the trace is
        // compared.
        const std::vector<PortAccess> first(trace.accesses.begin(),
                                            trace.accesses.begin() + c.read_back.size());
        EXPECT_EQ(first, c.read_back);
        // Equality leaves the interrupt flag out, so it is checked apart. With interrupts off, no
        // handler can come between the write of 0 and the restore and find or change the temporary
        // value.
        for (const PortAccess& access : first) EXPECT_FALSE(access.interrupts_on);
        EXPECT_EQ(inb(0x379), c.status);
    }
}

TEST(PortCensus, BidirectionalTestLeavesControlAt1Bh) {
    OnMachine pc(test_support::preset("no-adaptor"));
    EXPECT_TRUE(port_is_bidirectional(0x378));
    // The mask drops the two top bits. In 1Bh bit 5, the direction bit of a bi-directional port,
    // is clear, so the data lines are outputs again after the test.
    EXPECT_EQ(inb(0x37A) & 0x3F, 0x1B);
}

// The extended BIOS data area's segment in 40:0Eh is passed over when it
// lies from INT 12h's figure up to A000h, also when a boot-time program took
// memory below the area; no other word is taken for it, and no port at the
// segment's address is ever touched.
TEST(PortCensus, ExtendedBiosDataSegmentIsPassedOverOnlyIn40_0Eh) {
    struct Case {
        const char* what;
        // Installed memory, the size of the EBDA at its top, and what a boot program took below
        // that. INT 12h reports the first less the other two.
        uint16_t memory_kb, ebda_kb, boot_program_kb;
        std::vector<sim::LptConfig> ports;
        uint8_t count;
        uint16_t bases[4];
        uint16_t never_touched;  // a port that must see no access (0: none)
    };
    // A kilobyte is 40h paragraphs. 640 - 1 = 639 KB puts the EBDA at segment 9FC0h, and 512 - 4 =
    // 508 KB puts it at 7F00h. With 16 KB more taken, INT 12h says 492 KB, which is segment 7B00h;
    // 7F00h lies between that and A000h and is passed over. The port words start at 40:08h, so the
    // fourth entry is 40:0Eh and the second 40:0Ah.
    const Case cases[] = {
        {"1 KB EBDA at 9FC0h, INT 12h 639 KB",
         640,
         1,
         0,
         {port_at(0x378)},
         1,
         {0x378, 0, 0, 0},
         0x9FC0},
        {"a boot program took 1 KB below the EBDA: INT 12h 638 KB, EBDA still at 9FC0h",
         640,
         1,
         1,
         {port_at(0x378)},
         1,
         {0x378, 0, 0, 0},
         0x9FC0},
        {"4 KB EBDA on a 512 KB board at 7F00h, 16 KB taken below it",
         512,
         4,
         16,
         {port_at(0x378), port_at(0x278)},
         2,
         {0x378, 0x278, 0, 0},
         0x7F00},
        {"no EBDA: a fourth port in 40:0Eh is counted",
         640,
         0,
         0,
         {port_at(0x378), port_at(0x278), port_at(0x3BC), port_at(0x2BC)},
         4,
         {0x378, 0x278, 0x3BC, 0x2BC},
         0},
        {"a word of A000h or more in 40:0Eh is no EBDA",
         640,
         0,
         0,
         {port_at(0x378), port_at(0), port_at(0), port_at(0xA000)},
         2,
         {0x378, 0, 0, 0xA000},
         0},
        {"the EBDA's segment in 40:0Ah is taken as a port address",
         640,
         1,
         0,
         {port_at(0x378), port_at(0x9FC0)},
         2,
         {0x378, 0x9FC0, 0, 0},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim::MachineConfig config = test_support::preset("no-adaptor");
        config.pc.memory_kb = c.memory_kb;
        config.pc.ebda_kb = c.ebda_kb;
        config.pc.boot_program_kb = c.boot_program_kb;
        // In the cases with an EBDA the list has at most two ports, which leaves the fourth word
        // free for the EBDA's segment.
        config.lpt = c.ports;
        OnMachine pc(config);
        survey_machine();
        test_support::TraceRecorder recorder(pc.machine());
        pc.machine().set_port_tracer(&recorder);
        take_port_census();
        pc.machine().set_port_tracer(nullptr);
        EXPECT_EQ(lpt_port_count, c.count);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(lpt_ports[i].base, c.bases[i]) << "entry " << i;
        if (c.never_touched != 0) {
            for (const test_support::PortAccess& a : recorder.accesses) {
                // Covers the data, status and control registers a port at that base would have.
                EXPECT_FALSE(a.port >= c.never_touched && a.port <= c.never_touched + 2)
                    << std::hex << a.port;
            }
        }
    }
}

}  // namespace
