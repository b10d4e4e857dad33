/*
 * Walks an emulated PC through the menu and holds what it shows against the simulator's screens.
 * The walk alternates between polling and pressing: a screen is read out of guest memory,
 * compared, and read again after a moment until it matches or the wait runs out, and only then
 * does the next key go in. Everything reaches the guest through the EmulatedPc interface, so the
 * same walk serves each emulator. The file also holds the child process and temporary directory
 * that a driver owns for the length of a run.
 */
#include "emulators/emulated_pc.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "panels/product_texts.h"
#include "support/system_harness.h"

extern char** environ;

namespace emulator_test {

namespace {

namespace keys = test_support::keys;

const WalkKey kEnter = {keys::Enter, "ret"};
const WalkKey kEscape = {keys::Esc, "esc"};
const WalkKey kLeft = {keys::Left, "left"};
const WalkKey kRight = {keys::Right, "right"};
const WalkKey kDown = {keys::Down, "down"};
// Not part of the walk, which ends the program with its last Escape; this key answers the boot
// shell's line afterwards.
const WalkKey kLetterR = {{0x13, 'r'}, "r"};

// Computer, Adaptor Tests, Adaptor Data, Parallel Ports, Network, Help.
const std::vector<WalkKey> kWalk = {
    kEnter, kEscape, kRight, kEnter, kEscape, kDown,  kEnter, kEscape, kLeft,
    kEnter, kEscape, kDown,  kEnter, kEscape, kRight, kEnter, kEscape, kEscape,
};
// Screen i is the one shown before key i, so screen 1 is what the first Enter opened.
constexpr size_t kComputerPanel = 1;

const dos_test::Area kHeaderClock = {1, 53, 1, 76};
const dos_test::Area kComputerStatus = {8, 9, 8, 28};
const dos_test::Area kProcessorSpeed = {10, 42, 10, 70};

constexpr int kBootSeconds = 30;
constexpr int kKeySeconds = 10;
constexpr int kClosingRow = 0;
constexpr int kTitleCopyrightRow = 1;

constexpr uint32_t kColourText = 0xB8000;
constexpr uint32_t kMonochromeText = 0xB0000;
// Two bytes for each cell, the character and its attribute: 4000 bytes for 80 by 25.
constexpr uint32_t kPageBytes = 80 * 25 * 2;
constexpr uint8_t kMonochromeMode = 7;
constexpr uint32_t kBdaVideoMode = 0x49;
constexpr uint32_t kBdaCursorColumn = 0x50;
constexpr uint32_t kBdaCursorRow = 0x51;
constexpr uint32_t kBdaRowsMinusOne = 0x84;

}  // namespace

// mkdtemp replaces the X's inside the string itself, so the pattern becomes the directory's name.
// On failure the directory stays empty, which a driver must check before it builds paths from it.
EmulatorProcess::EmulatorProcess(const char* name) {
    std::string pattern = std::string("/tmp/korvedia-") + name + ".XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) directory = pattern;
}

// The arguments are taken by value because argv needs writable pointers, and the strings must
// outlive the spawn call. The null at the end closes the list as the call requires.
bool EmulatorProcess::start(std::vector<std::string> arguments,
                            const posix_spawn_file_actions_t* actions) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environ) == 0) return true;
    pid = -1;
    return false;
}

EmulatorProcess::~EmulatorProcess() {
    // The guard matters: kill with a pid of -1 would signal every process the user may signal.
    // Waiting after the kill reaps the child and makes sure it has stopped using its files before
    // the directory goes.
    if (pid > 0) {
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
    }
    if (!directory.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }
}

// A file that cannot be opened reads as an empty string, so callers tell failure by the size.
std::string read_whole_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The BIOS data comes first because its video mode decides where the text page lies: mode 7 is
// read at B0000h, any other at B8000h. The indexing relies on save_memory delivering the full
// block whenever it returns true.
bool EmulatedPc::read_screen(dos_test::CapturedScreen& screen) {
    std::string bios_data;
    if (!save_memory(kBiosDataArea, kBiosDataBytes, bios_data)) return false;
    screen.video_mode = static_cast<uint8_t>(bios_data[kBdaVideoMode]);
    screen.cursor_column = static_cast<uint8_t>(bios_data[kBdaCursorColumn]);
    screen.cursor_row = static_cast<uint8_t>(bios_data[kBdaCursorRow]);
    screen.rows_minus_one = static_cast<uint8_t>(bios_data[kBdaRowsMinusOne]);
    std::string page;
    const uint32_t text = screen.video_mode == kMonochromeMode ? kMonochromeText : kColourText;
    if (!save_memory(text, kPageBytes, page)) return false;
    screen.bytes.assign(page.begin(), page.end());
    return true;
}

const char kBootShellLine[] =
    "Press R to run the diagnostics again, any other key to restart the PC.";

std::vector<sim::KeyStroke> walk_strokes() {
    std::vector<sim::KeyStroke> strokes;
    for (size_t i = 0; i < kWalk.size(); ++i) strokes.push_back(kWalk[i].stroke);
    return strokes;
}

std::vector<dos_test::Area> clock_and_speed_areas(size_t screen_index) {
    std::vector<dos_test::Area> areas = {kHeaderClock, kComputerStatus};
    if (screen_index == kComputerPanel) areas.push_back(kProcessorSpeed);
    return areas;
}

std::string wait_for_screen(EmulatedPc& pc, const test_support::Screen& expected,
                            const std::vector<dos_test::Area>& ignored, int seconds,
                            const char* emulator) {
    std::string last = "no screen read";
    const int moments = pc.moments_for(seconds);
    // The bound is inclusive, so the screen is read at least once even when no moments are
    // allowed; 200 moments give 201 reads. An unreadable screen ends the wait at once, as more
    // time would not help.
    for (int moment = 0; moment <= moments; ++moment) {
        dos_test::CapturedScreen screen;
        if (!pc.read_screen(screen)) return "the screen cannot be read: " + pc.problem();
        last = dos_test::differences(screen, expected, ignored, emulator);
        if (last.empty()) return last;
        pc.run_on();
    }
    return last;
}

bool wait_for_row(EmulatedPc& pc, int row, const std::string& text, int seconds,
                  dos_test::CapturedScreen& last) {
    const int moments = pc.moments_for(seconds);
    for (int moment = 0; moment <= moments; ++moment) {
        if (!pc.read_screen(last)) return false;
        // Only the start of the row is compared, so whatever follows the text does not matter. The
        // caller keeps the last screen read and can dump it on failure.
        if (last.row_text(row).compare(0, text.size(), text) == 0) return true;
        pc.run_on();
    }
    return false;
}

bool wait_for_text(EmulatedPc& pc, const std::string& text, int seconds,
                   dos_test::CapturedScreen& last) {
    const int moments = pc.moments_for(seconds);
    for (int moment = 0; moment <= moments; ++moment) {
        if (!pc.read_screen(last)) return false;
        if (last.contains(text)) return true;
        pc.run_on();
    }
    return false;
}

// The ASSERT checks leave the function at the first failure, since keys sent after a wrong screen
// would land in the wrong place. Each key waits for its screen to match, which also shows that the
// key before it has been handled.
void walk_and_compare(EmulatedPc& pc, const dos_test::SimulatedRun& simulated,
                      const char* emulator) {
    ASSERT_EQ(pc.problem(), "");
    ASSERT_EQ(simulated.screens.size(), kWalk.size());
    for (size_t i = 0; i < kWalk.size(); ++i) {
        const std::string differences =
            wait_for_screen(pc, simulated.screens[i], clock_and_speed_areas(i),
                            i == 0 ? kBootSeconds : kKeySeconds, emulator);
        ASSERT_EQ(differences, "")
            << "the screen before key " << i + 1 << " (" << kWalk[i].qemu_name << ")";
        ASSERT_TRUE(pc.press(kWalk[i])) << pc.problem();
    }

    // The closing line as the simulator printed it, then the shell's line.
    const std::string closing = simulated.output.substr(0, simulated.output.find('\n'));
    // This also guards the next wait: an empty closing line would match the start of any row.
    ASSERT_NE(closing.find(": Finished"), std::string::npos) << simulated.output;
    dos_test::CapturedScreen screen;
    EXPECT_TRUE(wait_for_row(pc, kClosingRow, closing, kKeySeconds, screen)) << screen.dump();
    // R may be pressed only once the shell's line is up, so this failure ends the test, while a
    // wrong closing line above is reported and the run goes on.
    ASSERT_TRUE(wait_for_row(pc, kBootShellRow, kBootShellLine, kKeySeconds, screen))
        << screen.dump();
    EXPECT_FALSE(screen.contains("Bad or missing")) << screen.dump();

    // R: the utility again, from its title screen (the maker's line under
    // the title, which the closing screen does not have) to the menu.
    ASSERT_TRUE(pc.press(kLetterR)) << pc.problem();
    EXPECT_TRUE(wait_for_row(pc, kTitleCopyrightRow, kMakerCopyrightLine, kKeySeconds, screen))
        << screen.dump();
    // Checked on the same captured screen that satisfied the wait, because a fresh read might
    // already find the menu.
    EXPECT_EQ(screen.row_text(0).find(std::string(kProductTitle) + kProductVersion), 0u)
        << screen.dump();
    EXPECT_EQ(
        wait_for_screen(pc, simulated.screens[0], clock_and_speed_areas(0), kKeySeconds, emulator),
        "")
        << "the menu after R";
}

}  // namespace emulator_test
