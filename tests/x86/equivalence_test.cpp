// The host build of the system and KORVEDIA.COM run by the simulated
// processor, on the same machines with the same keys: the same screens at
// every snapshot, the same exit code, the same EEPROM image and the same
// port traffic.
//
// What a measured time decides may differ in how often a wait polled, never
// in what it decided: the comparison of traces leaves out the display
// status reads of the retrace waits and compares the PIT's counts and port
// 61h's refresh bit (bit 4, toggling with time) by port and direction only.
// The clock in the menu header shows the second the survey ran: the 8088
// spends about a second longer on KORVEDIA.COM's start-up than the host
// build's start-up costs, so the header's time of day is left out.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "host/run.h"

namespace {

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

// The port lines of a trace ("<time> in|out PPPP VV"), without their
// times, with the skips above.
std::vector<std::string> port_traffic(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream trace(read_file(path));
    std::string line;
    while (std::getline(trace, line)) {
        const size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        std::string access = line.substr(space + 1);
        const bool in = access.compare(0, 3, "in ") == 0;
        const bool out = access.compare(0, 4, "out ") == 0;
        if (!in && !out) continue;
        const std::string port = access.substr(in ? 3 : 4, 4);
        if (in && (port == "03DA" || port == "03BA")) continue;
        if (in && (port == "0040" || port == "0042" || port == "0061"))
            access.replace(access.size() - 2, 2, "..");
        if (out && port == "0061") access[access.size() - 2] = 'x';
        lines.push_back(access);
    }
    return lines;
}

struct BuildRun {
    host::RunOutcome outcome;
    std::vector<std::string> traffic;
    std::string eeprom;
};

BuildRun run_build(const std::string& machine, const std::string& keys, bool dos,
                   const std::string& tag, bool traced) {
    // Named for the process too: two suites (two build trees) may run side by
    // side on one machine and share the temporary directory.
    const std::string base = ::testing::TempDir() + "korvedia_equivalence_" + tag +
                             (dos ? "_dos_" : "_host_") + std::to_string(getpid());
    std::remove((base + ".trace").c_str());
    std::remove((base + ".eeprom").c_str());
    host::HostOptions options;
    options.machine = machine;
    options.keys = keys;
    options.snap_dir = ::testing::TempDir();
    if (traced) options.trace_path = base + ".trace";
    options.eeprom_path = base + ".eeprom";
    if (dos) options.dos_program = KORVEDIA_COM_PATH;
    BuildRun run;
    run.outcome = host::run_host(options);
    if (traced) run.traffic = port_traffic(options.trace_path);
    run.eeprom = read_file(options.eeprom_path);
    std::remove((base + ".trace").c_str());
    std::remove((base + ".eeprom").c_str());
    return run;
}

// A machine file of its own for each test process (ctest runs them side
// by side).
std::string machine_file(const char* cpu, const char* mhz) {
    const std::string path = ::testing::TempDir() + "korvedia_equivalence_" + cpu + "_" +
                             std::to_string(getpid()) + ".toml";
    std::ofstream file(path);
    file << "description = \"the default machine on another processor\"\n[pc]\ncpu = \"" << cpu
         << "\"\nmhz = " << mhz << "\n";
    return path;
}

struct EquivalenceCase {
    const char* tag;
    const char* machine;  // a built-in machine, or a processor class for machine_file
    const char* mhz;      // with this clock (nullptr: a built-in machine)
    const char* keys;
    // The port traffic is the same too (see the note at the table).
    bool same_traffic;
};

class Equivalence : public ::testing::TestWithParam<EquivalenceCase> {};

TEST_P(Equivalence, SameScreensExitCodeEepromAndPorts) {
    const EquivalenceCase& c = GetParam();
    std::ifstream program(KORVEDIA_COM_PATH);
    if (!program) GTEST_SKIP() << "no KORVEDIA.COM at " << KORVEDIA_COM_PATH;
    const std::string machine = c.mhz == nullptr ? c.machine : machine_file(c.machine, c.mhz);
    const BuildRun host = run_build(machine, c.keys, false, c.tag, c.same_traffic);
    const BuildRun dos = run_build(machine, c.keys, true, c.tag, c.same_traffic);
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
    if (c.same_traffic) {
        ASSERT_EQ(dos.traffic.size(), host.traffic.size());
        for (size_t i = 0; i < host.traffic.size(); ++i) {
            ASSERT_EQ(dos.traffic[i], host.traffic[i]) << "port access " << i;
        }
    }
}

// The traffic matches where both builds calibrate the link's I/O delays
// alike. The host build's own code costs no virtual time between two port
// accesses, while KORVEDIA.COM's instructions inside the calibration window
// (the timer reads, the calls, the delay-read loop) cost their clocks: on the
// PS/2's 286 at 10 MHz it counts 60 where the host build counts 28 and picks
// Short instead of Long, and on the 386 at 33 MHz it sits at the Long/Medium
// boundary (28 on one start, 30 on another with LPT2 fitted). Those two
// machines compare screens, exit code and EEPROM only.
INSTANTIATE_TEST_SUITE_P(
    Machines, Equivalence,
    ::testing::Values(EquivalenceCase{"xt", "xt", nullptr, kEveryItem, true},
                      EquivalenceCase{"i80188", "80188", "8", kEveryItem, true},
                      EquivalenceCase{"ps2", "ps2", nullptr, kEveryItem, false},
                      EquivalenceCase{"default", "default", nullptr, kEveryItem, true},
                      EquivalenceCase{"i486", "486", "66", kEveryItem, true},
                      EquivalenceCase{"two_ports", "two-ports", nullptr, kEveryItem, false},
                      EquivalenceCase{"type2", "type2", nullptr, kEveryItem, true},
                      EquivalenceCase{"blank_eeprom", "blank-eeprom", nullptr, kEveryItem, true},
                      EquivalenceCase{"corrupt_eeprom", "corrupt-eeprom", nullptr, kCorrection,
                                      true},
                      EquivalenceCase{"ram_fail", "ram-fail", nullptr, kEveryItem, true},
                      EquivalenceCase{"ram_8k", "ram-8k", nullptr, kEveryItem, true},
                      EquivalenceCase{"netware", "netware", nullptr, kEveryItem, true},
                      EquivalenceCase{"driver_loaded", "driver-loaded", nullptr, kEveryItem, true},
                      EquivalenceCase{"mono", "mono", nullptr, kEveryItem, true},
                      EquivalenceCase{"no_adaptor", "no-adaptor", nullptr, kEveryItem, true}),
    [](const ::testing::TestParamInfo<EquivalenceCase>& info) { return info.param.tag; });

}  // namespace
