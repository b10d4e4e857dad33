// A parallel port over a port of the board's own (the timer, port 61h, the
// display adapters) is refused: the system would wait there forever.
#include "sim/board_ports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/simulated_pc.h"

namespace sim {
namespace {

TEST(BoardPorts, AParallelPortOverTheBoardsOwnPortsCannotRun) {
    struct Case {
        uint16_t base;  // of the second lpt entry (3 registers)
        std::string problem;
    };
    const std::vector<Case> cases = {
        {0x3D8, "lpt entry 2 overlaps the colour display ports 3C0h-3DFh"},
        {0x3BE, "lpt entry 2 overlaps the colour display ports 3C0h-3DFh"},  // 3BEh-3C0h
        {0x3C0, "lpt entry 2 overlaps the colour display ports 3C0h-3DFh"},
        {0x3B0, "lpt entry 2 overlaps the monochrome display ports 3B0h-3BBh"},
        {0x3B9, "lpt entry 2 overlaps the monochrome display ports 3B0h-3BBh"},
        {0x3E, "lpt entry 2 overlaps the timer (PIT) at 40h-43h"},
        {0x43, "lpt entry 2 overlaps the timer (PIT) at 40h-43h"},
        {0x5F, "lpt entry 2 overlaps the system control port 61h"},
        {0x61, "lpt entry 2 overlaps the system control port 61h"},
        // Beside them: the monochrome adapter's printer port, and neighbours.
        {0x3BC, ""},
        {0x3E0, ""},
        {0x3AD, ""},
        {0x44, ""},
        {0x62, ""},
        {0x3B, ""},
    };
    for (const Case& c : cases) {
        MachineConfig config;
        LptConfig second;
        second.base = c.base;
        config.lpt.push_back(second);
        EXPECT_EQ(machine_config_problem(config), c.problem) << std::hex << c.base;
        EXPECT_EQ(build_simulated_pc(config) != nullptr, c.problem.empty()) << std::hex << c.base;
    }
}

}  // namespace
}  // namespace sim
