/*
 * Turns port, interrupt, flag and vector events into text lines, gathered in a memory buffer and
 * passed to the output stream in blocks. Each event handler asks for room, lets a line writer fill
 * it and hands the end pointer back. Write errors do not interrupt the run: the first is kept, and
 * close() reports it after the last block.
 */
#include "host/trace_file.h"

#include <cerrno>
#include <cstring>

#include "host/trace_line.h"

namespace host {
namespace {

// A large buffer: a run makes hundreds of thousands of port accesses.
constexpr size_t kTraceBufferBytes = 1 << 20;

}  // namespace

std::unique_ptr<TraceFile> TraceFile::open(const std::string& path, std::string& error) {
    std::unique_ptr<OutputFile> output =
        OutputFile::open(path, "the trace", OutputPlace::FileOrStream, error);
    if (!output) return nullptr;
    // Must come before the first write, as setvbuf works only on a stream not yet used.
    std::setvbuf(output->stream(), nullptr, _IOFBF, kTraceBufferBytes);
    return std::unique_ptr<TraceFile>(new TraceFile(std::move(output)));
}

std::string TraceFile::format_line(uint64_t time_ps, bool is_output, uint16_t port, uint8_t value) {
    char line[kLongestTraceLine];
    // The writer returns the end of the text, which bounds the string without a terminator or line
    // end.
    return std::string(line, write_port_line(line, time_ps, is_output, port, value));
}

std::string TraceFile::format_interrupt_line(uint64_t time_ps, bool returning, uint8_t number,
                                             const sim::CpuRegisters& regs) {
    char line[kLongestTraceLine];
    return std::string(line, write_interrupt_line(line, time_ps, returning, number, regs));
}

std::string TraceFile::format_flag_line(uint64_t time_ps, bool enabled) {
    char line[kLongestTraceLine];
    return std::string(line, write_flag_line(line, time_ps, enabled));
}

std::string TraceFile::format_vector_line(uint64_t time_ps, uint8_t number,
                                          sim::FarPointer handler) {
    char line[kLongestTraceLine];
    return std::string(line, write_vector_line(line, time_ps, number, handler));
}

char* TraceFile::line_space() {
    // The extra byte is for the line end that end_line() adds without a check of its own.
    if (kLineBufferBytes - used_ < kLongestTraceLine + 1) write_buffer();
    return lines_.get() + used_;
}

// `end` must point into the space the latest line_space() gave, since the fill level is computed
// from it.
void TraceFile::end_line(char* end) {
    *end++ = '\n';
    used_ = static_cast<size_t>(end - lines_.get());
}

void TraceFile::write_buffer() {
    if (used_ == 0) return;
    note_write(std::fwrite(lines_.get(), 1, used_, file_), used_);
    // Emptied even after a short write, so later lines still find room.
    used_ = 0;
}

void TraceFile::on_port_access(uint64_t time_ps, bool is_output, uint16_t port, uint8_t value) {
    if (!file_) return;
    end_line(write_port_line(line_space(), time_ps, is_output, port, value));
}

void TraceFile::on_interrupt_call(uint64_t time_ps, uint8_t number, const sim::CpuRegisters& regs) {
    if (!file_) return;
    end_line(write_interrupt_line(line_space(), time_ps, false, number, regs));
}

void TraceFile::on_interrupt_return(uint64_t time_ps, uint8_t number,
                                    const sim::CpuRegisters& regs) {
    if (!file_) return;
    end_line(write_interrupt_line(line_space(), time_ps, true, number, regs));
}

void TraceFile::on_interrupt_flag(uint64_t time_ps, bool enabled) {
    if (!file_) return;
    end_line(write_flag_line(line_space(), time_ps, enabled));
}

void TraceFile::on_vector_read(uint64_t time_ps, uint8_t number, sim::FarPointer handler) {
    if (!file_) return;
    end_line(write_vector_line(line_space(), time_ps, number, handler));
}

void TraceFile::note_write(size_t written, size_t wanted) {
    // Later errors do not replace the first; EIO stands in when the library left errno at 0.
    if (written != wanted && write_errno_ == 0) write_errno_ = errno != 0 ? errno : EIO;
}

std::string TraceFile::failure() const {
    return std::strerror(write_errno_ != 0 ? write_errno_ : EIO);
}

bool TraceFile::close() {
    // A repeated call gives the first one's result again.
    if (!file_) return write_errno_ == 0;
    // Has to run while file_ is still set; clearing it then makes the handlers ignore further
    // events.
    write_buffer();
    file_ = nullptr;
    // After a failed write the output is not committed.
    if (write_errno_ != 0) return false;
    std::string error;
    if (!output_->commit(error)) write_errno_ = output_->failure_errno();
    return write_errno_ == 0;
}

}  // namespace host
