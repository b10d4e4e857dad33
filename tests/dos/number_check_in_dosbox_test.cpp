// The 8086 build's 16-bit int against the host's 32-bit one: NUMCHECK.COM,
// built by wpp from the formatter, the speed calculation and the case table,
// writes each case in DOSBox, and every line must be what the host build
// writes for the same case.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "dos/dosbox_session.h"
#include "dos/number_cases.h"

namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

TEST(NumberCheckInDosbox, EveryCaseReadsAsTheHostBuildWritesIt) {
    const dos_test::DosboxRun run = dos_test::run_in_dosbox({}, "NUMCHECK");
    ASSERT_EQ(run.errorlevel, 0) << run.standard_output;
    const std::vector<std::string> dos_lines = lines_of(run.standard_output);
    ASSERT_EQ(dos_lines.size(), kNumberCaseCount) << run.standard_output;
    for (uint16_t i = 0; i < kNumberCaseCount; ++i) {
        char host_line[64];
        number_case_line(i, host_line, sizeof host_line);
        EXPECT_EQ(dos_lines[i], host_line) << "case " << i;
    }
    // A few of them spelled out, so that a fault both builds share shows too.
    EXPECT_EQ(dos_lines[0], "-32768");
    EXPECT_EQ(dos_lines[5], "40000|40000|");
    EXPECT_EQ(dos_lines[8], "-2147483648");
    EXPECT_EQ(dos_lines[12], "4000000000");
    EXPECT_EQ(dos_lines[14], "ffffffff");
    EXPECT_EQ(dos_lines[20], "186 MHz");
    EXPECT_EQ(dos_lines[21], "9999 MHz");
    EXPECT_EQ(dos_lines[22], "9999 MHz");
    EXPECT_EQ(dos_lines[23], "6658 MHz");
}

}  // namespace
