// Machine files that set up the survey's edge cases, each run through the
// whole program: an extended BIOS data area with memory taken below it, and
// processor clocks across the whole range of the speed measurement.
#include <fstream>

#include "scenario_fixture.h"

namespace scenario {
namespace {

class SurveyMachineFiles : public ScenarioTest {
protected:
    std::string read_file(const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

// The Computer panel shows what INT 12h reports below the EBDA, and the
// census neither counts the segment in 40:0Eh as a fourth port nor sends a
// single access to it, also when a boot-time program took memory below it.
TEST_F(SurveyMachineFiles, ExtendedBiosDataAreaAndMemoryTakenBelowIt) {
    struct Case {
        const char* keys;
        const char* memory;
    };
    const Case cases[] = {
        {"ebda_kb = 1\n", "639 K"},
        {"ebda_kb = 1\nboot_program_kb = 1\n", "638 K"},
        {"memory_kb = 512\nebda_kb = 4\nboot_program_kb = 16\n", "492 K"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        const std::string machine = write_machine_file("ebda", std::string("[pc]\n") + c.keys);
        host::HostOptions options;
        options.machine = machine;
        options.keys = "Enter snap:computer Esc Down Enter snap:ports Esc Esc";
        options.snap_dir = snap_dir_;
        options.trace_path = snap_dir_ + "/trace.txt";
        const host::RunOutcome outcome = host::run_host(options);
        ASSERT_EQ(outcome.exit_status, 1);
        const host::ScreenSnapshot& computer = snapshot(outcome, "computer");
        EXPECT_EQ(text_at(computer, 12, 42, 6), std::string(c.memory) + " ");
        const host::ScreenSnapshot& ports = snapshot(outcome, "ports");
        EXPECT_EQ(text_at(ports, 7, 12, 42), "1 parallel port was found on this machine.");
        EXPECT_EQ(text_at(ports, 15, 29, 14), "Does not exist");
        // Trace lines read "<time> in|out <port> <value>"; no port of the
        // EBDA's segment (9FC0h or 7F00h) and no 10-bit alias of it (3C0h,
        // 300h) is ever addressed.
        const std::string trace = read_file(options.trace_path);
        ASSERT_FALSE(trace.empty());
        for (const char* port : {" 9FC0 ", " 7F00 ", " 03C0 ", " 0300 "}) {
            EXPECT_EQ(trace.find(port), std::string::npos) << port;
        }
    }
}

// The Computer item's status text and the Computer panel for clocks given in
// MHz or kHz: 256 MHz and more without wrapping, a later processor taken for
// a 486, the wrap of a slow clock's count, and a clock whose count wraps
// exactly once, so that the tick difference is 0 or 1 (65536.3 ticks).
TEST_F(SurveyMachineFiles, ProcessorClocksAcrossTheSpeedRange) {
    struct Case {
        const char* keys;
        const char* status;
        const char* speed;
    };
    const Case cases[] = {
        {"cpu = \"486\"\nkhz = 256000\n", "486 256 Mhz", "256 MHz"},
        {"cpu = \"486\"\nmhz = 300\n", "486 300 Mhz", "300 MHz"},
        {"cpu = \"pentium\"\nmhz = 100\n", "486 96 Mhz", "96 MHz"},
        {"cpu = \"386\"\nkhz = 4000\n", "386 13 Mhz", "13 MHz"},
        {"cpu = \"386\"\nkhz = 5689.57\n", "386 9999 Mhz", "9999 MHz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        const std::string machine = write_machine_file("clock", std::string("[pc]\n") + c.keys);
        const host::RunOutcome outcome = run(machine, "snap:menu Enter snap:computer Esc Esc");
        ASSERT_EQ(outcome.exit_status, 1);
        // The status text is centred in the item box: column 19 - length / 2.
        const std::string status = c.status;
        const int column = item_place(1).column + 11 - static_cast<int>(status.size()) / 2;
        EXPECT_EQ(text_at(snapshot(outcome, "menu"), item_place(1).row + 3, column - 1,
                          static_cast<int>(status.size()) + 2),
                  " " + status + " ");
        const std::string speed = c.speed;
        EXPECT_EQ(
            text_at(snapshot(outcome, "computer"), 10, 42, static_cast<int>(speed.size()) + 1),
            speed + " ");
    }
}

}  // namespace
}  // namespace scenario
