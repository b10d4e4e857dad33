// The diskette image booted on Bochs with each of its BIOSes and the LGPL
// VGA BIOS: every menu item walked and each screen held against the host
// build's on the machine file that describes that PC, cell for cell
// outside the clock and the speed figure; then Escape, the closing line,
// the boot shell's line, R and the title screen and menu again.
#include <gtest/gtest.h>

#include <string>

#include "dos/dosbox_session.h"
#include "dos/simulated_screens.h"
#include "emulators/bochs_pc.h"
#include "emulators/emulated_pc.h"
#include "host/machine_file.h"

namespace {

class BochsBios : public ::testing::TestWithParam<std::string> {};

TEST_P(BochsBios, WalksEveryItemAsTheSimulatorShowsItThenRunsAgainOnR) {
    const host::MachineFileResult machine =
        host::load_machine_file(std::string(KORVEDIA_EMULATOR_MACHINES_DIR) + "/bochs.toml");
    ASSERT_FALSE(machine.error) << machine.error->problem;
    const dos_test::SimulatedRun simulated =
        dos_test::simulated_run(machine.config, emulator_test::walk_strokes());

    emulator_test::BochsPc pc(GetParam(), dos_test::dos_build_file("KORVEDIA.IMG"));
    emulator_test::walk_and_compare(pc, simulated, "Bochs");
}

INSTANTIATE_TEST_SUITE_P(Bioses, BochsBios,
                         ::testing::Values("BIOS-bochs-latest", "BIOS-bochs-legacy"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name) {
                                 if (c == '-') c = '_';
                             }
                             return name;
                         });

}  // namespace
