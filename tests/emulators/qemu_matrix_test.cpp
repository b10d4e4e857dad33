// The diskette image booted on QEMU (SeaBIOS, SeaVGABIOS, QEMU's processor
// and chips, the FreeDOS kernel and the boot shell) for a matrix of
// machine, processor, parallel ports and memory: each run walks every menu
// item and holds every screen against the host build's screens on the
// machine file that describes that QEMU PC, cell for cell outside the
// clock and the speed figure; then Escape, the closing line, the boot
// shell's line, R and the title screen and menu again. Three ports are not
// among them: QEMU 7.2's port at 3BCh claims the I/O ports up to 3C3h and
// hides the VGA's misc output register from the VGA BIOS (dos/README.md).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "dos/dosbox_session.h"
#include "dos/simulated_screens.h"
#include "emulators/emulated_pc.h"
#include "emulators/qemu_pc.h"
#include "host/machine_file.h"
#include "support/system_harness.h"

namespace emulator_test {

// Found by gtest through the type's namespace.
void PrintTo(const QemuConfiguration& c, std::ostream* out);
void PrintTo(const QemuConfiguration& c, std::ostream* out) {
    *out << c.machine << ", " << c.cpu << ", " << c.parallel_ports << " ports, " << c.memory_mb
         << " MB";
}

}  // namespace emulator_test

namespace {

using emulator_test::QemuConfiguration;

std::string machine_file(const QemuConfiguration& c) {
    return std::string(KORVEDIA_EMULATOR_MACHINES_DIR) + "/qemu-" + c.machine + "-" + c.cpu + "-" +
           std::to_string(c.parallel_ports) + "lpt.toml";
}

constexpr int kSeconds = 30;
constexpr uint8_t kScanCodeX = 0x2D;

class QemuMatrix : public ::testing::TestWithParam<QemuConfiguration> {};

TEST_P(QemuMatrix, WalksEveryItemAsTheSimulatorShowsItThenRunsAgainOnR) {
    const QemuConfiguration& c = GetParam();
    const host::MachineFileResult machine = host::load_machine_file(machine_file(c));
    ASSERT_FALSE(machine.error) << machine.error->problem;
    const dos_test::SimulatedRun simulated =
        dos_test::simulated_run(machine.config, emulator_test::walk_strokes());

    emulator_test::QemuPc pc(c, dos_test::dos_build_file("KORVEDIA.IMG"));
    emulator_test::walk_and_compare(pc, simulated, "QEMU");
}

// Any key but R at the boot shell's line restarts the PC through the BIOS's
// bootstrap: SeaBIOS boots the diskette again and the utility comes back.
TEST(QemuBootShell, AnyOtherKeyRestartsThePcIntoTheUtility) {
    const QemuConfiguration c = {"isapc", "486", 1, 16};
    const host::MachineFileResult machine = host::load_machine_file(machine_file(c));
    ASSERT_FALSE(machine.error) << machine.error->problem;
    const emulator_test::WalkKey escape = {test_support::keys::Esc, "esc"};
    const emulator_test::WalkKey letter_x = {{kScanCodeX, 'x'}, "x"};
    const dos_test::SimulatedRun simulated =
        dos_test::simulated_run(machine.config, {escape.stroke});
    const std::vector<dos_test::Area> ignored = emulator_test::clock_and_speed_areas(0);

    emulator_test::QemuPc pc(c, dos_test::dos_build_file("KORVEDIA.IMG"));
    ASSERT_EQ(emulator_test::wait_for_screen(pc, simulated.screens[0], ignored, kSeconds, "QEMU"),
              "");
    ASSERT_TRUE(pc.press(escape)) << pc.problem();
    dos_test::CapturedScreen screen;
    ASSERT_TRUE(emulator_test::wait_for_row(pc, emulator_test::kBootShellRow,
                                            emulator_test::kBootShellLine, kSeconds, screen))
        << screen.dump();
    ASSERT_TRUE(pc.press(letter_x)) << pc.problem();
    EXPECT_TRUE(emulator_test::wait_for_text(pc, "Booting from Floppy", kSeconds, screen))
        << screen.dump();
    EXPECT_EQ(emulator_test::wait_for_screen(pc, simulated.screens[0], ignored, kSeconds, "QEMU"),
              "")
        << "the menu after the restart";
}

std::vector<QemuConfiguration> all_configurations() {
    std::vector<QemuConfiguration> configurations;
    for (const char* machine : {"isapc", "pc"}) {
        // QEMU has no processor model older than the 486.
        for (const char* cpu : {"486", "pentium"}) {
            for (int ports : {0, 1, 2}) {
                for (int memory : {1, 16}) configurations.push_back({machine, cpu, ports, memory});
            }
        }
    }
    return configurations;
}

INSTANTIATE_TEST_SUITE_P(MachinesProcessorsPortsMemory, QemuMatrix,
                         ::testing::ValuesIn(all_configurations()),
                         [](const ::testing::TestParamInfo<QemuConfiguration>& info) {
                             return std::string(info.param.machine) + "_" + info.param.cpu + "_" +
                                    std::to_string(info.param.parallel_ports) + "lpt_" +
                                    std::to_string(info.param.memory_mb) + "mb";
                         });

}  // namespace
