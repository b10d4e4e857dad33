// A PC emulator running the diskette image, as the walk tests see it: keys
// go in, the text screen comes out, and time passes between the two.
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dos/dosbox_session.h"
#include "dos/simulated_screens.h"
#include "sim/machine.h"

namespace emulator_test {

// A key as the parties name it: the simulated keyboard's scan code and
// character (which Bochs's keyboard buffer takes too) and QEMU's sendkey
// name.
struct WalkKey {
    sim::KeyStroke stroke;
    const char* qemu_name;
};

class EmulatedPc {
public:
    virtual ~EmulatedPc() = default;
    // Why the emulator is not running; empty while it is.
    const std::string& problem() const { return problem_; }
    virtual bool press(const WalkKey& key) = 0;
    // `bytes` of the guest's memory from physical `address`.
    virtual bool save_memory(uint32_t address, uint32_t bytes, std::string& contents) = 0;
    // The text page (at B000h or B800h, as the BIOS data area's video mode
    // says) and the cursor of page 0.
    bool read_screen(dos_test::CapturedScreen& screen);
    // Lets the guest run on for a moment before the screen is read again.
    virtual void run_on() = 0;
    // How many moments a wait may take before it gives up.
    virtual int moments_for(int seconds) const = 0;

protected:
    // Set by the emulator's driver on the first thing that goes wrong.
    std::string problem_;
};

// The BIOS data area, and the offsets in it the tests read and write.
constexpr uint32_t kBiosDataArea = 0x400;
constexpr uint32_t kBiosDataBytes = 0x100;
constexpr uint32_t kBdaKeyboardTail = 0x1C;
constexpr uint32_t kBdaKeyboardBufferStart = 0x1E;
constexpr uint32_t kBdaKeyboardBufferEnd = 0x3E;

// The emulator's own files: a fresh temporary directory for one run, and
// the process, ended and its directory removed with the run.
struct EmulatorProcess {
    std::string directory;  // empty when none could be made
    pid_t pid = -1;
    explicit EmulatorProcess(const char* name);
    // Starts `arguments` (the program found on PATH) with `actions` for its
    // standard files; false when it cannot be started.
    bool start(std::vector<std::string> arguments, const posix_spawn_file_actions_t* actions);
    ~EmulatorProcess();
    EmulatorProcess(const EmulatorProcess&) = delete;
    EmulatorProcess& operator=(const EmulatorProcess&) = delete;
};

std::string read_whole_file(const std::string& path);

// The walk through every menu item: each opened with Enter and closed with
// Escape (a panel that did not wait for its key would let Escape end the
// program early), then Escape on the menu ends the program.
std::vector<sim::KeyStroke> walk_strokes();

// The cells that depend on the emulated PC's clock and speed: the header's
// date and time, the Computer item's speed line, and on the Computer panel
// the processor speed.
std::vector<dos_test::Area> clock_and_speed_areas(size_t screen_index);

// Waits until the screen shows `expected` outside `ignored`; the
// differences of the last screen read when it never does.
std::string wait_for_screen(EmulatedPc& pc, const test_support::Screen& expected,
                            const std::vector<dos_test::Area>& ignored, int seconds,
                            const char* emulator);

// Waits until row `row` starts with `text`; false when it never does.
bool wait_for_row(EmulatedPc& pc, int row, const std::string& text, int seconds,
                  dos_test::CapturedScreen& last);

// Waits until the screen shows `text` anywhere; false when it never does.
bool wait_for_text(EmulatedPc& pc, const std::string& text, int seconds,
                   dos_test::CapturedScreen& last);

// The boot shell's line under the utility's closing line.
extern const char kBootShellLine[];
constexpr int kBootShellRow = 2;

// The walk on the emulator against the simulator's screens of the same
// walk: every screen cell for cell; then the closing line the simulator
// printed, the boot shell's line, R, the title screen and the menu again.
// Failures are reported through gtest.
void walk_and_compare(EmulatedPc& pc, const dos_test::SimulatedRun& simulated,
                      const char* emulator);

}  // namespace emulator_test
