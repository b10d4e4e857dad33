#include "host/trace_file.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>

namespace host {
namespace {

constexpr uint64_t kPicosecondsPerNanosecond = 1000;
constexpr uint64_t kNanosecondsPerMicrosecond = 1000;
// A large buffer: a run makes hundreds of thousands of port accesses.
constexpr size_t kTraceBufferBytes = 1 << 20;

// The longest line: the time, "iret", the number and nine registers.
constexpr size_t kLineBytes = 128;

int write_time(char* out, size_t size, uint64_t time_ps) {
    const uint64_t ns = time_ps / kPicosecondsPerNanosecond;
    return std::snprintf(out, size, "%" PRIu64 ".%03" PRIu64, ns / kNanosecondsPerMicrosecond,
                         ns % kNanosecondsPerMicrosecond);
}

int write_line(char* out, size_t size, uint64_t time_ps, bool is_output, uint16_t port,
               uint8_t value) {
    const int time = write_time(out, size, time_ps);
    return time + std::snprintf(out + time, size - static_cast<size_t>(time), " %s %04X %02X",
                                is_output ? "out" : "in", port, value);
}

int write_interrupt_line(char* out, size_t size, uint64_t time_ps, bool returning, uint8_t number,
                         const sim::CpuRegisters& r) {
    const int time = write_time(out, size, time_ps);
    return time + std::snprintf(out + time, size - static_cast<size_t>(time),
                                " %s %02X AX=%04X BX=%04X CX=%04X DX=%04X SI=%04X DI=%04X "
                                "DS=%04X ES=%04X CF=%d",
                                returning ? "iret" : "int", number, r.ax, r.bx, r.cx, r.dx, r.si,
                                r.di, r.ds, r.es, r.carry ? 1 : 0);
}

int write_flag_line(char* out, size_t size, uint64_t time_ps, bool enabled) {
    const int time = write_time(out, size, time_ps);
    return time + std::snprintf(out + time, size - static_cast<size_t>(time), " %s",
                                enabled ? "sti" : "cli");
}

int write_vector_line(char* out, size_t size, uint64_t time_ps, uint8_t number,
                      sim::FarPointer handler) {
    const int time = write_time(out, size, time_ps);
    return time + std::snprintf(out + time, size - static_cast<size_t>(time), " vec %02X %04X:%04X",
                                number, handler.segment, handler.offset);
}

}  // namespace

std::unique_ptr<TraceFile> TraceFile::open(const std::string& path, std::string& error) {
    std::unique_ptr<OutputFile> output =
        OutputFile::open(path, "the trace", OutputPlace::FileOrStream, error);
    if (!output) return nullptr;
    std::setvbuf(output->stream(), nullptr, _IOFBF, kTraceBufferBytes);
    return std::unique_ptr<TraceFile>(new TraceFile(std::move(output)));
}

std::string TraceFile::format_line(uint64_t time_ps, bool is_output, uint16_t port, uint8_t value) {
    char line[64];
    write_line(line, sizeof line, time_ps, is_output, port, value);
    return line;
}

std::string TraceFile::format_interrupt_line(uint64_t time_ps, bool returning, uint8_t number,
                                             const sim::CpuRegisters& regs) {
    char line[kLineBytes];
    write_interrupt_line(line, sizeof line, time_ps, returning, number, regs);
    return line;
}

std::string TraceFile::format_flag_line(uint64_t time_ps, bool enabled) {
    char line[kLineBytes];
    write_flag_line(line, sizeof line, time_ps, enabled);
    return line;
}

std::string TraceFile::format_vector_line(uint64_t time_ps, uint8_t number,
                                          sim::FarPointer handler) {
    char line[kLineBytes];
    write_vector_line(line, sizeof line, time_ps, number, handler);
    return line;
}

void TraceFile::put_line(char* line, int length) {
    line[length] = '\n';
    const size_t wanted = static_cast<size_t>(length) + 1;
    note_write(std::fwrite(line, 1, wanted, file_), wanted);
}

void TraceFile::on_port_access(uint64_t time_ps, bool is_output, uint16_t port, uint8_t value) {
    if (!file_) return;
    char line[64];
    put_line(line, write_line(line, sizeof line - 1, time_ps, is_output, port, value));
}

void TraceFile::on_interrupt_call(uint64_t time_ps, uint8_t number, const sim::CpuRegisters& regs) {
    if (!file_) return;
    char line[kLineBytes];
    put_line(line, write_interrupt_line(line, sizeof line - 1, time_ps, false, number, regs));
}

void TraceFile::on_interrupt_return(uint64_t time_ps, uint8_t number,
                                    const sim::CpuRegisters& regs) {
    if (!file_) return;
    char line[kLineBytes];
    put_line(line, write_interrupt_line(line, sizeof line - 1, time_ps, true, number, regs));
}

void TraceFile::on_interrupt_flag(uint64_t time_ps, bool enabled) {
    if (!file_) return;
    char line[kLineBytes];
    put_line(line, write_flag_line(line, sizeof line - 1, time_ps, enabled));
}

void TraceFile::on_vector_read(uint64_t time_ps, uint8_t number, sim::FarPointer handler) {
    if (!file_) return;
    char line[kLineBytes];
    put_line(line, write_vector_line(line, sizeof line - 1, time_ps, number, handler));
}

void TraceFile::note_write(size_t written, size_t wanted) {
    if (written != wanted && write_errno_ == 0) write_errno_ = errno != 0 ? errno : EIO;
}

std::string TraceFile::failure() const {
    return std::strerror(write_errno_ != 0 ? write_errno_ : EIO);
}

bool TraceFile::close() {
    if (!file_) return write_errno_ == 0;
    file_ = nullptr;
    if (write_errno_ != 0) return false;
    std::string error;
    if (!output_->commit(error)) write_errno_ = output_->failure_errno();
    return write_errno_ == 0;
}

}  // namespace host
