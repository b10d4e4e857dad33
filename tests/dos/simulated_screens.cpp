/*
 * Runs the system on a simulated PC with scripted keys, collects its screens and compares them
 * with screens captured under an emulator. One function fixes the machine settings and passes them
 * to the general run, which turns the keys into capture and key steps. The comparison is separate:
 * it takes one captured and one simulated screen and returns text that is empty when they agree.
 */
#include "dos/simulated_screens.h"

#include <cstdio>

namespace dos_test {

namespace {

constexpr int kRows = 25;
constexpr int kColumns = 80;
constexpr int kDifferencesShown = 8;

// All four edges belong to the area: top 0, left 70, bottom 0, right 79 covers ten cells of the
// first row.
bool inside(const std::vector<Area>& areas, int row, int column) {
    for (const Area& area : areas) {
        if (row >= area.top && row <= area.bottom && column >= area.left && column <= area.right)
            return true;
    }
    return false;
}

}  // namespace

std::vector<test_support::Screen> simulated_screens(bool mono, bool lpt1,
                                                    const std::vector<sim::KeyStroke>& keys) {
    sim::MachineConfig config = test_support::preset("no-adaptor");
    config.pc.cpu = sim::CpuClass::I486;
    config.pc.dos_major = 5;
    config.pc.dos_minor = 0;
    config.pc.video = mono ? sim::VideoKind::Mono : sim::VideoKind::Colour;
    config.pc.bios = sim::BiosKind::Dosbox;
    // Drops whatever ports the preset brings, so that `lpt1` alone decides between one port and
    // none.
    config.lpt.clear();
    if (lpt1) {
        sim::LptConfig port;
        port.base = 0x378;
        port.input_mask = 0;  // drives its lines whatever the direction bit says
        config.lpt.push_back(port);
    }
    return simulated_run(config, keys).screens;
}

SimulatedRun simulated_run(const sim::MachineConfig& config,
                           const std::vector<sim::KeyStroke>& keys) {
    SimulatedRun result;
    // Sized before the steps are built: each capture step is given an element to fill, and growing
    // the vector later could move it.
    result.screens.resize(keys.size());
    std::vector<test_support::Step> steps;
    for (size_t i = 0; i < keys.size(); ++i) {
        // The capture comes before its key, so screen i shows the state before key i is pressed;
        // nothing is captured after the last key.
        steps.push_back(test_support::capture(result.screens[i]));
        steps.push_back(test_support::key(keys[i]));
    }
    test_support::SystemRun run(config);
    result.output = run.run({}, steps).output;
    return result;
}

std::string differences(const CapturedScreen& captured, const test_support::Screen& simulated,
                        const std::vector<Area>& ignored, const char* emulator) {
    std::string out;
    int shown = 0;
    char line[96];
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            if (inside(ignored, row, column)) continue;
            const test_support::Cell cell = simulated.at(row, column);
            if (captured.character(row, column) == cell.character &&
                captured.attribute(row, column) == cell.attribute)
                continue;
            // Counts past the limit too, for the remainder below: 11 differing cells give eight
            // lines and "3 more".
            if (shown++ < kDifferencesShown) {
                std::snprintf(line, sizeof line,
                              "cell %d,%d: %s %02Xh/%02Xh, simulator %02Xh/%02Xh\n", row, column,
                              emulator, captured.character(row, column),
                              captured.attribute(row, column), cell.character, cell.attribute);
                out += line;
            }
        }
    }
    if (shown > kDifferencesShown) out += std::to_string(shown - kDifferencesShown) + " more\n";
    // Compared even when the cursor stands in an ignored area.
    if (captured.cursor_row != simulated.cursor_row ||
        captured.cursor_column != simulated.cursor_column) {
        std::snprintf(line, sizeof line, "cursor: %s %d,%d, simulator %d,%d\n", emulator,
                      captured.cursor_row, captured.cursor_column, simulated.cursor_row,
                      simulated.cursor_column);
        out += line;
    }
    // Added only after a difference, since an empty result means agreement.
    if (!out.empty()) out += std::string(emulator) + "'s screen:\n" + captured.dump();
    return out;
}

}  // namespace dos_test
