// The trace's own line writers against the same lines from snprintf, over
// the edges of every field and a run of pseudo-random values: the trace's
// bytes are what they were when snprintf wrote them.
#include "host/trace_line.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/trace_file.h"

namespace host {
namespace {

// The reference for the time field: picoseconds are cut to nanoseconds, then split into whole
// microseconds and three padded digits. 1523750000 ps is 1523750 ns, so 1523 and 750. Even
// UINT64_MAX gives only 18 characters, well inside the 32.
std::string printf_time(uint64_t time_ps) {
    const uint64_t ns = time_ps / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%" PRIu64 ".%03" PRIu64, ns / 1000, ns % 1000);
    return text;
}

// A fixed pseudo-random sequence (a 64-bit linear congruential generator).
class Values {
public:
    uint64_t next() {
        // Unsigned overflow is the generator's modulus of 2 to the 64th. The lowest state bit
        // merely alternates, as multiplier and increment are both odd, so the result takes its low
        // bits from bit 11 upwards; the tests use bit 0 as a flag.
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return state_ >> 11 ^ state_ << 7;
    }

private:
    // The fixed seed makes a failure repeatable, and two Values objects yield the same sequence.
    uint64_t state_ = 0x4B4F5256;
};

std::vector<uint64_t> times() {
    // The edges sit where a digit appears or carries: 999 ps prints as 0.000 and 1000 as 0.001,
    // 999999 as 0.999 and 1000000 as 1.000.
    std::vector<uint64_t> list = {
        0,          1,          999,         1000,       999999,          1000000,
        1523750000, 9999999999, 10000000000, UINT64_MAX, UINT64_MAX - 999};
    Values values;
    // The growing shift spreads the times over all lengths, from a full 64-bit value down to 0 or
    // 1. The remainder keeps it at 63 or less, as shifting by 64 is undefined.
    for (int i = 0; i < 2000; ++i) list.push_back(values.next() >> (i % 64));
    return list;
}

TEST(TraceLine, EveryKindOfLineIsWhatSnprintfWrites) {
    Values values;
    for (const uint64_t time : times()) {
        char line[kLongestTraceLine];
        // One byte more than the writers get, for the terminating zero that snprintf adds and they
        // do not.
        char expected[kLongestTraceLine + 1];
        const auto port = static_cast<uint16_t>(values.next());
        const auto value = static_cast<uint8_t>(values.next());
        const bool flag = (values.next() & 1) != 0;
        std::snprintf(expected, sizeof expected, "%s %s %04X %02X", printf_time(time).c_str(),
                      flag ? "out" : "in", port, value);
        // The writer returns the position just past its last character, so the string is built
        // from that range and nothing has to end the line.
        ASSERT_EQ(std::string(line, write_port_line(line, time, flag, port, value)), expected);

        sim::CpuRegisters r;
        r.ax = static_cast<uint16_t>(values.next());
        r.bx = static_cast<uint16_t>(values.next());
        r.cx = static_cast<uint16_t>(values.next());
        r.dx = static_cast<uint16_t>(values.next());
        r.si = static_cast<uint16_t>(values.next());
        r.di = static_cast<uint16_t>(values.next());
        r.ds = static_cast<uint16_t>(values.next());
        r.es = static_cast<uint16_t>(values.next());
        r.carry = (values.next() & 1) != 0;
        std::snprintf(expected, sizeof expected,
                      "%s %s %02X AX=%04X BX=%04X CX=%04X DX=%04X SI=%04X DI=%04X DS=%04X "
                      "ES=%04X CF=%d",
                      printf_time(time).c_str(), flag ? "iret" : "int", value, r.ax, r.bx, r.cx,
                      r.dx, r.si, r.di, r.ds, r.es, r.carry ? 1 : 0);
        ASSERT_EQ(std::string(line, write_interrupt_line(line, time, flag, value, r)), expected);

        std::snprintf(expected, sizeof expected, "%s %s", printf_time(time).c_str(),
                      flag ? "sti" : "cli");
        ASSERT_EQ(std::string(line, write_flag_line(line, time, flag)), expected);

        // The port drawn above serves again as the offset; the segment comes first in the braces.
        const sim::FarPointer handler{static_cast<uint16_t>(values.next()), port};
        std::snprintf(expected, sizeof expected, "%s vec %02X %04X:%04X", printf_time(time).c_str(),
                      value, handler.segment, handler.offset);
        ASSERT_EQ(std::string(line, write_vector_line(line, time, value, handler)), expected);
    }
}

// The longest line there is fills the room the writers ask for exactly.
TEST(TraceLine, TheLongestLineFitsItsRoom) {
    // Zero registers are enough, since those fields have a fixed width. The length varies with the
    // time, 18 characters at its largest, and with iret being one longer than int: 95 characters
    // in all.
    sim::CpuRegisters r;
    char line[kLongestTraceLine];
    EXPECT_EQ(write_interrupt_line(line, UINT64_MAX, true, 0xFF, r) - line,
              static_cast<ptrdiff_t>(kLongestTraceLine));
}

// A run's worth of lines, several times the buffer, arrives whole and in
// order: no line is lost or split where the buffer goes to the file.
TEST(TraceLine, ManyBuffersFullArriveWholeAndInOrder) {
    const std::string path = ::testing::TempDir() + "/trace-many.txt";
    std::string error;
    auto trace = TraceFile::open(path, error);
    ASSERT_TRUE(trace) << error;
    std::string expected;
    sim::CpuRegisters regs;
    for (uint32_t i = 0; i < 60000; ++i) {
        // The product needs 64 bits: from i = 3479 on it no longer fits in 32.
        const uint64_t time = uint64_t{i} * 1234567;
        // AX and the port both carry i, which stays below 65536, so no two lines of a kind are
        // equal and a lost or swapped one shows.
        regs.ax = static_cast<uint16_t>(i);
        trace->on_port_access(time, (i & 1) != 0, static_cast<uint16_t>(i),
                              static_cast<uint8_t>(i));
        trace->on_interrupt_call(time, static_cast<uint8_t>(i), regs);
        expected += TraceFile::format_line(time, (i & 1) != 0, static_cast<uint16_t>(i),
                                           static_cast<uint8_t>(i)) +
                    "\n" +
                    TraceFile::format_interrupt_line(time, false, static_cast<uint8_t>(i), regs) +
                    "\n";
    }
    // This keeps the test meaningful if the loop or the line format shrinks: under 3 MiB it might
    // no longer fill the buffer several times.
    ASSERT_GT(expected.size(), 3u << 20);
    EXPECT_TRUE(trace->close());
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    // Comparing inside EXPECT_TRUE makes a failure print the two sizes rather than megabytes of
    // text.
    EXPECT_TRUE(text.str() == expected)
        << text.str().size() << " bytes, " << expected.size() << " expected";
}

}  // namespace
}  // namespace host
