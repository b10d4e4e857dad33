// The screens KORVEDIA shows on a simulated PC built like the one DOSBox
// emulates, to hold the real program's captures against cell for cell.
#pragma once

#include <string>
#include <vector>

#include "dos/dosbox_session.h"
#include "support/system_harness.h"

namespace dos_test {

// What the system showed on a simulated PC: the screen at every key read
// and what it wrote to standard output.
struct SimulatedRun {
    std::vector<test_support::Screen> screens;
    std::string output;
};

// Runs the system on the simulated PC `config`, presses `keys` and gives
// the screen at every key read.
SimulatedRun simulated_run(const sim::MachineConfig& config,
                           const std::vector<sim::KeyStroke>& keys);

// Runs the system on a simulated PC as DOSBox presents it (PC/AT, 486,
// DOS 5.00, 640 KB, DOSBox's BIOS, no adaptor and no network software), with one
// parallel port at 0378h whose data lines never turn around (DOSBox's
// Disney Sound Source on LPT1) or none, and a colour or a mono display;
// presses `keys` and gives the screen at every key read.
std::vector<test_support::Screen> simulated_screens(bool mono, bool lpt1,
                                                    const std::vector<sim::KeyStroke>& keys);

// A rectangle of cells whose contents depend on the emulated PC (its clock,
// its speed, its model), left out of a comparison.
struct Area {
    int top;
    int left;
    int bottom;
    int right;
};

// The first cells (character and attribute) and the cursor where the two
// screens differ outside `ignored`, for a failure message naming the
// emulator that showed `captured`; empty when they agree.
std::string differences(const CapturedScreen& captured, const test_support::Screen& simulated,
                        const std::vector<Area>& ignored, const char* emulator = "DOSBox");

}  // namespace dos_test
