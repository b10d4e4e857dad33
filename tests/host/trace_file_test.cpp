// The trace: one line per port access (virtual microseconds, direction, port
// and value in hexadecimal), per interrupt call and return, per change of the
// interrupt flag and per vector read.
#include "host/trace_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace host {
namespace {

// The static formatters return a line without its newline and the open trace adds one per event,
// so the first half checks the text alone and the second half what lands in the file.
TEST(TraceFile, LinesAndTheirFormat) {
    EXPECT_EQ(TraceFile::format_line(0, false, 0x3DA, 0x09), "0.000 in 03DA 09");
    EXPECT_EQ(TraceFile::format_line(1523750000, true, 0x37A, 0x04), "1523.750 out 037A 04");
    // The time is cut to whole nanoseconds, not rounded: 12345678999999 ps is 12345678.999999
    // microseconds and prints as 12345678.999, where rounding would give 12345679.000. The port
    // keeps four digits even for 61h.
    EXPECT_EQ(TraceFile::format_line(12345678999999, true, 0x61, 0xFF), "12345678.999 out 0061 FF");

    const std::string path = ::testing::TempDir() + "/trace.txt";
    std::string error;
    auto trace = TraceFile::open(path, error);
    ASSERT_TRUE(trace) << error;
    trace->on_port_access(1000000, true, 0x378, 0x21);
    trace->on_port_access(2000000, false, 0x379, 0x7F);
    // The trace is closed before the file is read back, since lines may still wait in its buffer
    // until then.
    EXPECT_TRUE(trace->close());
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(), "1.000 out 0378 21\n2.000 in 0379 7F\n");
    ::unlink(path.c_str());

    // A failed open gives a null result and leaves the path and the reason in error. Searching
    // backwards from position 0 matches the prefix only, so the text after it may vary.
    EXPECT_FALSE(TraceFile::open("/nonexistent/trace.txt", error));
    EXPECT_EQ(error.rfind("/nonexistent/trace.txt: cannot write the trace", 0), 0u);
}

TEST(TraceFile, InterruptFlagAndVectorLines) {
    sim::CpuRegisters regs;
    regs.ax = 0xE200;
    regs.ds = 0x1000;
    // The bool picks the word: false writes int for the call, true writes iret for the return.
    // Registers left unset are zero and still printed.
    EXPECT_EQ(TraceFile::format_interrupt_line(1523751000, false, 0x17, regs),
              "1523.751 int 17 AX=E200 BX=0000 CX=0000 DX=0000 SI=0000 DI=0000 DS=1000 ES=0000 "
              "CF=0");
    // Fresh registers drop the DS of 1000h set above, so the next line must show DS=0000.
    regs = sim::CpuRegisters{};
    regs.ax = 0x0001;
    regs.bx = 0xBEEF;
    regs.cx = 0x1234;
    regs.dx = 0xFFFF;
    regs.si = 0x00A5;
    regs.di = 0x5A00;
    regs.es = 0xF000;
    regs.carry = true;
    EXPECT_EQ(TraceFile::format_interrupt_line(2000, true, 0x21, regs),
              "0.002 iret 21 AX=0001 BX=BEEF CX=1234 DX=FFFF SI=00A5 DI=5A00 DS=0000 ES=F000 CF=1");
    EXPECT_EQ(TraceFile::format_flag_line(1523761000, false), "1523.761 cli");
    EXPECT_EQ(TraceFile::format_flag_line(0, true), "0.000 sti");
    EXPECT_EQ(TraceFile::format_vector_line(1523762000, 0x69, sim::FarPointer{0x0000, 0x0000}),
              "1523.762 vec 69 0000:0000");
    EXPECT_EQ(TraceFile::format_vector_line(0, 0x60, sim::FarPointer{0x0300, 0x0004}),
              "0.000 vec 60 0300:0004");

    const std::string path = ::testing::TempDir() + "/trace-events.txt";
    std::string error;
    auto trace = TraceFile::open(path, error);
    ASSERT_TRUE(trace) << error;
    // Five different event methods feed one file; times a microsecond apart make the order of the
    // calls visible in the text.
    trace->on_interrupt_flag(1000000, false);
    trace->on_port_access(2000000, true, 0x378, 0x00);
    trace->on_interrupt_flag(3000000, true);
    trace->on_interrupt_call(4000000, 0x2F, sim::CpuRegisters{});
    trace->on_interrupt_return(5000000, 0x2F, sim::CpuRegisters{});
    trace->on_vector_read(6000000, 0x5C, sim::FarPointer{});
    EXPECT_TRUE(trace->close());
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(),
              "1.000 cli\n2.000 out 0378 00\n3.000 sti\n"
              "4.000 int 2F AX=0000 BX=0000 CX=0000 DX=0000 SI=0000 DI=0000 DS=0000 ES=0000 CF=0\n"
              "5.000 iret 2F AX=0000 BX=0000 CX=0000 DX=0000 SI=0000 DI=0000 DS=0000 ES=0000 CF=0\n"
              "6.000 vec 5C 0000:0000\n");
    ::unlink(path.c_str());
}

}  // namespace
}  // namespace host

namespace host {
namespace {

// A FIFO as the trace: with nothing reading it the open is refused at once
// (a blocking open would hold the run for ever); with a reader the lines
// arrive through it.
TEST(TraceFile, AFifoIsRefusedWithoutAReaderAndWrittenWithOne) {
    // A FIFO left by an earlier run has to go first, because mkfifo fails on a path that exists.
    const std::string path = ::testing::TempDir() + "/trace-fifo";
    ::unlink(path.c_str());
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    std::string error;
    EXPECT_FALSE(TraceFile::open(path, error));
    EXPECT_EQ(error, path + ": cannot write the trace: a FIFO with nothing reading it");

    // O_NONBLOCK lets this open return before there is a writer; without it the test would wait
    // here and never reach the open that writes. The reader stays open past the trace's close, so
    // the line is kept in the pipe until it is read.
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    auto trace = TraceFile::open(path, error);
    ASSERT_TRUE(trace) << error;
    trace->on_port_access(1000000, true, 0x378, 0x21);
    EXPECT_TRUE(trace->close());
    char text[64] = {};
    const ssize_t got = ::read(reader, text, sizeof text - 1);
    // A failed read gives -1, which as a size_t would be an enormous length; it becomes an empty
    // string and the comparison simply fails.
    EXPECT_EQ(std::string(text, got > 0 ? static_cast<size_t>(got) : 0), "1.000 out 0378 21\n");
    ::close(reader);
    ::unlink(path.c_str());
}

}  // namespace
}  // namespace host
