// The host build of the system and KORVEDIA.COM run by the simulated
// processor, on the same machines with the same keys: the same screens at
// every snapshot, the same exit code, the same EEPROM image and the same
// port traffic.
//
// What a measured time decides may differ in how often a wait polled, never
// in what it decided: the comparison of traces leaves out the display
// status reads of the retrace waits, compares the PIT's counts by port and
// direction only, and port 61h without the two bits that move with time.
// The clock in the menu header shows the second the survey ran: the 8088
// spends about a second longer on KORVEDIA.COM's start-up than the host
// build's start-up costs, so the header's time of day is left out.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/run.h"
#include "link/adaptor_link.h"
#include "sim/adaptor/adaptor_faults.h"

namespace {

// Port 61h's bits that move with time: the refresh toggle (bit 4) and
// timer 2's output (bit 5).
constexpr unsigned kSystemPortTimeBits = 0x30;

// The menu header's date and time (row 1, columns 51 to 74).
constexpr int kClockRow = 1;
constexpr int kClockColumn = 51;
constexpr int kClockLength = 24;

const char kEveryItem[] =
    "snap:menu Enter snap:computer Space Right Enter snap:tests Space Right Enter snap:ports "
    "Space Down Enter snap:data Space Left Enter snap:network Space Left Enter snap:help Space "
    "Esc";
const char kCorrection[] =
    "Right Down Enter Enter \"115203\" Enter snap:done Space snap:data Esc Esc";

std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// One port line of a trace ("<time> in|out PPPP VV"): its time as printed
// and the access.
struct TracedAccess {
    std::string time_us;
    std::string access;
};

// The port lines of the trace at `path`, read once for both comparisons.
std::vector<TracedAccess> traced_accesses(const std::string& path) {
    std::vector<TracedAccess> accesses;
    std::istringstream trace(read_file(path));
    std::string line;
    while (std::getline(trace, line)) {
        const size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        if (line.compare(space + 1, 3, "in ") != 0 && line.compare(space + 1, 4, "out ") != 0)
            continue;
        accesses.push_back(TracedAccess{line.substr(0, space), line.substr(space + 1)});
    }
    return accesses;
}

// The port accesses without their times, with the skips above.
std::vector<std::string> port_traffic(const std::vector<TracedAccess>& accesses) {
    std::vector<std::string> lines;
    for (const TracedAccess& traced : accesses) {
        std::string access = traced.access;
        const bool in = access.compare(0, 3, "in ") == 0;
        const std::string port = access.substr(in ? 3 : 4, 4);
        if (in && (port == "03DA" || port == "03BA")) continue;
        if (in && (port == "0040" || port == "0042")) access.replace(access.size() - 2, 2, "..");
        if (port == "0061") {
            // The refresh toggle and timer 2's output: written back as read.
            const auto value =
                static_cast<uint8_t>(std::stoul(access.substr(access.size() - 2), nullptr, 16));
            char kept[3];
            std::snprintf(kept, sizeof kept, "%02X", value & ~kSystemPortTimeBits & 0xFFu);
            access.replace(access.size() - 2, 2, kept);
        }
        lines.push_back(access);
    }
    return lines;
}

// The I/O delay calibration's window: the microseconds from the first latch
// of PIT channel 0 to the second, with the two count reads and the four
// delay reads between them; -1 when the trace has none.
double calibration_window_us(const std::vector<TracedAccess>& accesses) {
    const char* const shape[] = {"out 0043 00", "in 0040", "in 0040", "in 0061",
                                 "in 0061",     "in 0061", "in 0061", "out 0043 00"};
    const size_t shape_length = sizeof shape / sizeof shape[0];
    for (size_t first = 0; first + shape_length <= accesses.size(); ++first) {
        size_t matched = 0;
        while (matched < shape_length && accesses[first + matched].access.compare(
                                             0, std::strlen(shape[matched]), shape[matched]) == 0) {
            ++matched;
        }
        if (matched == shape_length) {
            return std::stod(accesses[first + shape_length - 1].time_us) -
                   std::stod(accesses[first].time_us);
        }
    }
    return -1;
}

// The levels the window can give: PIT channel 0 counts down by two (square
// wave mode) at 1.193182 MHz, so a window of w input clocks reads as
// 2 x floor(w) or 2 x ceil(w), by where the first latch falls in a step.
std::pair<IoDelayLevel::Value, IoDelayLevel::Value> levels_of_window(double window_us) {
    const double input_clocks = window_us * 1.193182;
    return {io_delay_level_for(static_cast<uint16_t>(2 * std::floor(input_clocks))),
            io_delay_level_for(static_cast<uint16_t>(2 * std::ceil(input_clocks)))};
}

struct BuildRun {
    host::RunOutcome outcome;
    std::vector<std::string> traffic;
    double calibration_window_us;
    std::string eeprom;
};

BuildRun run_build(const std::string& machine, const std::string& keys, bool dos,
                   const std::string& tag) {
    // Named for the process too: two suites (two build trees) may run side by
    // side on one machine and share the temporary directory.
    // Everything the run writes goes into a directory of its own, removed
    // with all in it once the run is read.
    const std::string base = ::testing::TempDir() + "korvedia_equivalence_" + tag +
                             (dos ? "_dos_" : "_host_") + std::to_string(getpid());
    std::filesystem::remove_all(base);
    std::filesystem::create_directory(base);
    host::HostOptions options;
    options.machine = machine;
    options.keys = keys;
    options.snap_dir = base;
    options.trace_path = base + "/trace.txt";
    options.eeprom_path = base + "/eeprom.bin";
    if (dos) options.dos_program = KORVEDIA_COM_PATH;
    BuildRun run;
    run.outcome = host::run_host(options);
    const std::vector<TracedAccess> accesses = traced_accesses(options.trace_path);
    run.traffic = port_traffic(accesses);
    run.calibration_window_us = calibration_window_us(accesses);
    run.eeprom = read_file(options.eeprom_path);
    std::filesystem::remove_all(base);
    return run;
}

// A machine file of its own for each test process (ctest runs them side
// by side): the default machine with the keys of `toml` given anew.
std::string machine_file(const std::string& tag, const std::string& toml) {
    const std::string path = ::testing::TempDir() + "korvedia_equivalence_" + tag + "_" +
                             std::to_string(getpid()) + ".toml";
    std::ofstream file(path);
    file << "description = \"the default machine, changed for " << tag << "\"\n" << toml;
    return path;
}

struct EquivalenceCase {
    std::string tag;
    std::string machine;  // a built-in machine, when `toml` is empty
    std::string toml;     // or the default machine with these keys
    const char* keys;
};

EquivalenceCase built_in(const char* tag, const char* machine, const char* keys = kEveryItem) {
    return EquivalenceCase{tag, machine, "", keys};
}

EquivalenceCase on_processor(const char* tag, const char* cpu, int mhz) {
    return EquivalenceCase{
        tag, "", std::string("[pc]\ncpu = \"") + cpu + "\"\nmhz = " + std::to_string(mhz) + "\n",
        kEveryItem};
}

// One case for each fault the adaptor model has: the Adaptor Tests and the
// Adaptor Data panel meet each one in both builds.
std::vector<EquivalenceCase> every_adaptor_fault() {
    std::vector<EquivalenceCase> cases;
    for (size_t i = 0; i < sim::adaptor_fault_count(); ++i) {
        const std::string name = sim::adaptor_fault_name(sim::adaptor_fault_at(i));
        std::string tag = name;
        for (char& c : tag) {
            if (c == '-') c = '_';
        }
        cases.push_back(
            EquivalenceCase{tag, "", "[adaptor]\nfaults = [\"" + name + "\"]\n", kEveryItem});
    }
    return cases;
}

// Test names and messages show a case by its tag.
void PrintTo(const EquivalenceCase& c, std::ostream* os) {
    *os << c.tag;
}

class Equivalence : public ::testing::TestWithParam<EquivalenceCase> {};

TEST_P(Equivalence, SameScreensExitCodeEepromAndPorts) {
    const EquivalenceCase& c = GetParam();
    std::ifstream program(KORVEDIA_COM_PATH);
    if (!program) GTEST_SKIP() << "no KORVEDIA.COM at " << KORVEDIA_COM_PATH;
    const std::string machine = c.toml.empty() ? c.machine : machine_file(c.tag, c.toml);
    const BuildRun host = run_build(machine, c.keys, false, c.tag);
    const BuildRun dos = run_build(machine, c.keys, true, c.tag);
    if (!c.toml.empty()) std::remove(machine.c_str());
    ASSERT_EQ(dos.outcome.messages, std::vector<std::string>{});
    EXPECT_EQ(dos.outcome.exit_status, host.outcome.exit_status);
    ASSERT_EQ(dos.outcome.snapshots.size(), host.outcome.snapshots.size());
    for (size_t i = 0; i < host.outcome.snapshots.size(); ++i) {
        host::ScreenSnapshot expected = host.outcome.snapshots[i].screen;
        host::ScreenSnapshot actual = dos.outcome.snapshots[i].screen;
        for (int column = kClockColumn; column < kClockColumn + kClockLength; ++column) {
            const size_t cell = static_cast<size_t>(kClockRow) * 80 + static_cast<size_t>(column);
            actual.characters[cell] = expected.characters[cell];
        }
        SCOPED_TRACE(host.outcome.snapshots[i].name);
        EXPECT_EQ(actual.characters, expected.characters);
        EXPECT_EQ(actual.attributes, expected.attributes);
        EXPECT_EQ(actual.cursor_row, expected.cursor_row);
        EXPECT_EQ(actual.cursor_column, expected.cursor_column);
    }
    EXPECT_EQ(dos.eeprom, host.eeprom);
    // The calibration window lasts the same in both builds (to the
    // nanosecond the trace prints), and lies far enough from a level
    // boundary that the timer's phase, which differs between the builds'
    // start-ups, cannot change the level either picks.
    ASSERT_GT(host.calibration_window_us, 0);
    EXPECT_NEAR(dos.calibration_window_us, host.calibration_window_us, 0.002);
    const auto levels = levels_of_window(host.calibration_window_us);
    EXPECT_EQ(levels.first, levels.second) << "a window of " << host.calibration_window_us
                                           << " us lies within a counter step of a level boundary";
    ASSERT_EQ(dos.traffic.size(), host.traffic.size());
    for (size_t i = 0; i < host.traffic.size(); ++i) {
        ASSERT_EQ(dos.traffic[i], host.traffic[i]) << "port access " << i;
    }
}

// The I/O delay calibration decides alike on every machine: both builds
// time its window as the same instructions (KORVEDIA.COM's written out, the
// host build's charged from the simulated processor's clock table), so the
// two latch commands lie the same time apart; only where the counter steps
// between them may differ by one step.
INSTANTIATE_TEST_SUITE_P(
    Machines, Equivalence,
    ::testing::Values(built_in("xt", "xt"), on_processor("i80188", "80188", 8),
                      built_in("ps2", "ps2"), built_in("default", "default"),
                      on_processor("i486", "486", 66), built_in("two_ports", "two-ports"),
                      built_in("type2", "type2"), built_in("blank_eeprom", "blank-eeprom"),
                      built_in("corrupt_eeprom", "corrupt-eeprom", kCorrection),
                      built_in("ram_8k", "ram-8k"), built_in("netware", "netware"),
                      built_in("driver_loaded", "driver-loaded"), built_in("mono", "mono"),
                      built_in("no_adaptor", "no-adaptor"),
                      built_in("unidirectional", "unidirectional"),
                      EquivalenceCase{"dosbox_bios", "", "[pc]\nbios = \"dosbox\"\n", kEveryItem}),
    [](const ::testing::TestParamInfo<EquivalenceCase>& info) { return info.param.tag; });

INSTANTIATE_TEST_SUITE_P(AdaptorFaults, Equivalence, ::testing::ValuesIn(every_adaptor_fault()),
                         [](const ::testing::TestParamInfo<EquivalenceCase>& info) {
                             return info.param.tag;
                         });

}  // namespace
