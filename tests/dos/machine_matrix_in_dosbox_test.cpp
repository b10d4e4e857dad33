// KORVEDIA.COM on DOSBox's stock configuration for every machine type DOSBox
// emulates and the cycle settings people use: a short walk that opens the
// Computer and the Parallel Ports panels and ends, with each screen held
// against the simulator's cell for cell wherever it does not depend on the
// emulated PC's clock, speed or model. The stock configuration puts the
// Disney Sound Source on LPT1, so every run also passes the census's guard
// of the INT 17h call, which would end DOSBox.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "dos/dosbox_session.h"
#include "dos/simulated_screens.h"

namespace {

using dos_test::Area;

const char kKeys[] = "ENTER ESC DOWN ENTER ESC ESC";
const std::vector<sim::KeyStroke> kSimulatedKeys = {
    test_support::keys::Enter, test_support::keys::Esc, test_support::keys::Down,
    test_support::keys::Enter, test_support::keys::Esc, test_support::keys::Esc,
};
constexpr size_t kComputerPanel = 1;
constexpr size_t kPortsPanel = 4;

// The header's date and time, the Computer item's processor and speed, and
// the Computer panel's machine name, speed and memory (DOSBox's Tandy and
// PCjr keep their video memory at the top of the 640 KB).
const Area kHeaderClock = {1, 53, 1, 76};
const Area kComputerStatus = {8, 9, 8, 28};
const Area kMachineName = {8, 42, 8, 70};
const Area kProcessorSpeed = {10, 42, 10, 70};
const Area kConventionalMemory = {12, 42, 12, 70};

struct MatrixCase {
    const char* machine;
    const char* cycles;
};

void PrintTo(const MatrixCase& c, std::ostream* out) {
    *out << c.machine << ", cycles " << c.cycles;
}

class MachineMatrixInDosbox : public ::testing::TestWithParam<MatrixCase> {
protected:
    // The simulator's screens of the walk, colour and mono, made once.
    static const std::vector<test_support::Screen>& simulated(bool mono) {
        static const std::vector<test_support::Screen> colour =
            dos_test::simulated_screens(false, true, kSimulatedKeys);
        static const std::vector<test_support::Screen> monochrome =
            dos_test::simulated_screens(true, true, kSimulatedKeys);
        return mono ? monochrome : colour;
    }
};

TEST_P(MachineMatrixInDosbox, OpensTheComputerAndPortsPanelsAndEndsWithTheClosingLine) {
    const MatrixCase& c = GetParam();
    dos_test::DosboxSettings settings;
    settings.stock = true;
    settings.machine = c.machine;
    settings.cycles = c.cycles;
    const dos_test::DosboxRun run = dos_test::run_in_dosbox(
        {"SCRNCAP", std::string("KEYSTUFF ") + kKeys}, "KORVEDIA", settings);

    EXPECT_EQ(run.runner_status, 1) << "1 is the errorlevel; 124 the time limit, 125 DOSBox quit";
    EXPECT_EQ(run.errorlevel, 1);
    EXPECT_EQ(run.standard_output,
              "TARVIK Pocket Network Adaptor. Diagnostics Utility, Version 2.00 : Finished\r\n ");
    const bool mono = std::string(c.machine) == "hercules";
    const std::vector<test_support::Screen>& expected = simulated(mono);
    ASSERT_EQ(run.screens.size(), expected.size()) << "one screen per key read";
    for (size_t i = 0; i < expected.size(); ++i) {
        std::vector<Area> ignored = {kHeaderClock, kComputerStatus};
        if (i == kComputerPanel) {
            ignored.insert(ignored.end(), {kMachineName, kProcessorSpeed, kConventionalMemory});
        }
        EXPECT_EQ(dos_test::differences(run.screens[i], expected[i], ignored), "")
            << "at key " << i + 1;
    }
    const dos_test::CapturedScreen& ports = run.screens[kPortsPanel];
    EXPECT_TRUE(ports.contains("1 parallel port was found on this machine.")) << ports.dump();
    EXPECT_NE(ports.row_text(12).find("1            0378      Standard"), std::string::npos)
        << ports.dump();
}

std::vector<MatrixCase> all_cases() {
    std::vector<MatrixCase> cases;
    for (const char* machine : {"svga_s3", "vgaonly", "ega", "cga", "hercules", "tandy", "pcjr"}) {
        for (const char* cycles : {"1000", "20000", "max", "auto"})
            cases.push_back({machine, cycles});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(MachinesAndCycles, MachineMatrixInDosbox, ::testing::ValuesIn(all_cases()),
                         [](const ::testing::TestParamInfo<MatrixCase>& info) {
                             std::string name =
                                 std::string(info.param.machine) + "_" + info.param.cycles;
                             for (char& ch : name) {
                                 if (ch == '_') ch = 'x';
                             }
                             return name;
                         });

}  // namespace
