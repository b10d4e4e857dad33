// The trace: one line per port access, virtual microseconds, direction,
// port and value in hexadecimal.
#include "host/trace_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace host {
namespace {

TEST(TraceFile, LinesAndTheirFormat) {
    EXPECT_EQ(TraceFile::format_line(0, false, 0x3DA, 0x09), "0.000 in 03DA 09");
    EXPECT_EQ(TraceFile::format_line(1523750000, true, 0x37A, 0x04), "1523.750 out 037A 04");
    EXPECT_EQ(TraceFile::format_line(12345678999999, true, 0x61, 0xFF), "12345678.999 out 0061 FF");

    const std::string path = ::testing::TempDir() + "/trace.txt";
    std::string error;
    auto trace = TraceFile::open(path, error);
    ASSERT_TRUE(trace) << error;
    trace->on_port_access(1000000, true, 0x378, 0x21);
    trace->on_port_access(2000000, false, 0x379, 0x7F);
    EXPECT_TRUE(trace->close());
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(), "1.000 out 0378 21\n2.000 in 0379 7F\n");

    EXPECT_FALSE(TraceFile::open("/nonexistent/trace.txt", error));
    EXPECT_EQ(error.rfind("/nonexistent/trace.txt: cannot write the trace", 0), 0u);
}

}  // namespace
}  // namespace host
